// The application's door to file exports: PNG, TIFF and PDF data from SVG text. The methods hold
// no state; each converts its arguments, calls one export function and returns the bytes, or
// nothing when the export failed or produced no bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenwa {

// PDF export settings, filled by the caller. A fresh object gives the same parameters as an
// export without options.
struct FNWASkiaPDFOptions {
  long encodingQuality = 101;
  double rasterDPI = 300;
  long compressionLevel = -1;
  bool pdfa = false;
  std::string title;
  std::string author;
  std::string subject;
  std::string keywords;
  bool stampDates = false;
  double bleedTop = 0;
  double bleedBottom = 0;
  double bleedLeft = 0;
  double bleedRight = 0;
  bool trimMarks = false;
  bool hyperlinks = false;
};

using ExportData = std::optional<std::string>;

class FNWASkiaExport {
 public:
  FNWASkiaExport() = delete;

  // PNG without a density chunk (pictures used inside the application).
  static ExportData pngDataForSVG(std::string_view svg, double dpi);
  // PNG with a pHYs chunk stating the dpi (files the user exports).
  static ExportData exportPNGDataForSVG(std::string_view svg, double dpi);
  static ExportData tiffDataForSVG(std::string_view svg, double dpi);
  static ExportData pdfDataForSVG(std::string_view svg, bool cmyk);
  // A null options pointer gives every parameter its zero value.
  static ExportData pdfDataForSVG(std::string_view svg, bool cmyk,
                                  const FNWASkiaPDFOptions* options);
  static ExportData pdfDataForPages(const std::vector<std::string>& pages, bool cmyk,
                                    const FNWASkiaPDFOptions* options);
};

}  // namespace fenwa

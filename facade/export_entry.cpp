#include "facade/export_entry.h"

#include <limits>

#include "export/export_log.h"
#include "export/export_pdf.h"
#include "export/export_raster.h"

namespace fenwa {
namespace {

svgexport::RasterParams raster(double dpi, bool density) {
  svgexport::RasterParams p;
  p.dpi = dpi;
  p.scale = 0;
  p.pixel_width = 0;
  p.opaque = false;
  p.normalize = true;
  p.png_density = density;
  p.fit_width = 0;
  p.fit_height = 0;
  return p;
}

int narrow(long v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

svgexport::PdfParams pdf_params(const FNWASkiaPDFOptions* o) {
  svgexport::PdfParams p;
  const FNWASkiaPDFOptions zero{0, 0, 0, false, {}, {}, {}, {}, false, 0, 0, 0, 0, false, false};
  const FNWASkiaPDFOptions& s = o != nullptr ? *o : zero;
  p.encoding_quality = narrow(s.encodingQuality);
  p.raster_dpi = s.rasterDPI;
  p.compression_level = narrow(s.compressionLevel);
  p.pdfa = s.pdfa;
  p.title = s.title;
  p.author = s.author;
  p.subject = s.subject;
  p.keywords = s.keywords;
  p.stamp_dates = s.stampDates;
  p.bleed_top = s.bleedTop;
  p.bleed_bottom = s.bleedBottom;
  p.bleed_left = s.bleedLeft;
  p.bleed_right = s.bleedRight;
  p.trim_marks = s.trimMarks;
  p.hyperlinks = s.hyperlinks;
  return p;
}

ExportData result(bool ok, std::string& bytes, const std::string& warning) {
  if (!ok || bytes.empty()) return std::nullopt;
  // The error text goes nowhere else from here: a warning of a successful export is logged.
  if (!warning.empty()) svgexport::export_log(warning);
  return std::move(bytes);
}

}  // namespace

ExportData FNWASkiaExport::pngDataForSVG(std::string_view svg, double dpi) {
  std::string out, error;
  const bool ok = svgexport::render_png(std::string(svg), ".", raster(dpi, false), out, nullptr,
                                        nullptr, nullptr, &error);
  return result(ok, out, {});
}

ExportData FNWASkiaExport::exportPNGDataForSVG(std::string_view svg, double dpi) {
  std::string out, error;
  const bool ok = svgexport::render_png(std::string(svg), ".", raster(dpi, true), out, nullptr,
                                        nullptr, nullptr, &error);
  return result(ok, out, {});
}

ExportData FNWASkiaExport::tiffDataForSVG(std::string_view svg, double dpi) {
  std::string out, error;
  const bool ok = svgexport::render_tiff(std::string(svg), ".", raster(dpi, false), out, nullptr,
                                         nullptr, nullptr, &error);
  return result(ok, out, {});
}

ExportData FNWASkiaExport::pdfDataForSVG(std::string_view svg, bool cmyk) {
  std::string out, error;
  const bool ok = svgexport::render_pdf(std::string(svg), ".", cmyk, true, out, nullptr, nullptr,
                                        nullptr, nullptr, &error);
  return result(ok, out, error);
}

ExportData FNWASkiaExport::pdfDataForSVG(std::string_view svg, bool cmyk,
                                         const FNWASkiaPDFOptions* options) {
  std::string out, error;
  const bool ok =
      svgexport::render_pdf_ex(std::string(svg), ".", cmyk, true, pdf_params(options), out, nullptr,
                               nullptr, nullptr, nullptr, nullptr, &error);
  return result(ok, out, error);
}

ExportData FNWASkiaExport::pdfDataForPages(const std::vector<std::string>& pages, bool cmyk,
                                           const FNWASkiaPDFOptions* options) {
  std::string out, error;
  const bool ok = svgexport::render_pdf_pages(pages, ".", cmyk, true, pdf_params(options), out,
                                              nullptr, nullptr, nullptr, &error);
  return result(ok, out, error);
}

}  // namespace fenwa

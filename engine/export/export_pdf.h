// PDF export: one page from one SVG text, or one page per text, drawn with cairo's PDF surface and
// then normalised with qpdf into the plain layout that the CMYK conversion and the page-box
// update read. Bleed, trim marks, link areas, metadata and CMYK output on request.
#pragma once

#include <string>
#include <vector>

#include "render/scene_renderer.h"

namespace svgexport {

struct PdfParams {
  int encoding_quality = 101;  // images: 0..100 JPEG quality, 101 lossless
  double raster_dpi = 300;     // resolution of what must be rasterised
  int compression_level = -1;  // -1 default, 0 none, 1 fast, 6 average, 9 best
  bool pdfa = false;
  std::string title;
  std::string author;
  std::string subject;
  std::string keywords;
  bool stamp_dates = false;  // write creation and modification dates
  double bleed_top = 0;      // points
  double bleed_bottom = 0;
  double bleed_left = 0;
  double bleed_right = 0;
  bool trim_marks = false;
  bool hyperlinks = false;  // links of the drawing become PDF link areas
};

// The artwork's page size in points is stored in page_width / page_height; `cmyk_count` is the
// number of conversions made. "page boxes not written" is a warning written while the call
// still succeeds.
bool render_pdf(const std::string& svg, const std::string& base_directory, bool cmyk,
                bool normalize, std::string& out, svgscene::RenderStats* stats, double* page_width,
                double* page_height, int* cmyk_count, std::string* error);

bool render_pdf_ex(const std::string& svg, const std::string& base_directory, bool cmyk,
                   bool normalize, const PdfParams& params, std::string& out,
                   svgscene::RenderStats* stats, double* page_width, double* page_height,
                   int* cmyk_count, int* link_count, std::string* error);

bool render_pdf_pages(const std::vector<std::string>& svgs, const std::string& base_directory,
                      bool cmyk, bool normalize, const PdfParams& params, std::string& out,
                      int* pages, int* cmyk_count, int* link_count, std::string* error);

// A link of the drawing: its area in the root's user space and its target.
struct LinkArea {
  svgscene::Rect rect;
  std::string target;
};
std::vector<LinkArea> collect_link_areas(const svgscene::Node& root);

}  // namespace svgexport

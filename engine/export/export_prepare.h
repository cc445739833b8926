// The page of an export: the parsed document, its root and how its user space maps onto a page
// in points. Shared by the raster and PDF exports.
#pragma once

#include <string>

#include "scene/geometry.h"
#include "scene/reader.h"

namespace svgexport {

struct Prepared {
  svgscene::Document doc;
  const svgscene::Node* root = nullptr;
  bool has_viewbox = false;
  double viewbox[4] = {0, 0, 0, 0};
  double width = 1;
  double height = 1;
  double fit_scale = 1;    // horizontal scale from viewBox units to page units
  double fit_scale_y = 1;  // vertical scale: differs only under preserveAspectRatio="none"
  double offset[2] = {0, 0};
  svgscene::Rect content;  // user-space area handed to the renderer
};

// Parses the text and works out the page; false with "no <svg> root" when there is no svg element.
bool prepare(const std::string& svg, Prepared& page, std::string* error);

// The matrix from user space to page units (points): offset, fit scales, viewBox origin.
svgscene::Mat3 page_matrix(const Prepared& page);

}  // namespace svgexport

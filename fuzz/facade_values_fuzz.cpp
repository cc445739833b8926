// Arbitrary text as an asset's SVG (recorded as a picture and played back small), and as the
// attribute text the facade's value readers take: lengths in points, view boxes, numbers or
// percentages, Select Same values. No crash, no hang; a view box that gives a picture is finite
// and positive.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "facade/asset_picture.h"
#include "facade/geometry_routines.h"
#include "scene/node.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    if (auto p = fenwa::FNWAAssetPicture::pictureWithSVG(text, std::nullopt)) {
      const fenwa::FNWAViewBox& vb = p->viewBox();
      if (!(vb.width > 0) || !(vb.height > 0) || !std::isfinite(vb.width) ||
          !std::isfinite(vb.height))
        std::abort();
      p->renderImage(16, 16, 16 / std::max(vb.width, vb.height), vb.x, vb.y);
    }
    return 0;
  }
  (void)fenwa::fnwa_parse_length_pt(text);
  const svgscene::Point wh = fenwa::parse_view_box(text);
  if (!(wh.x > 0) || !(wh.y > 0)) std::abort();

  svgscene::Node node;
  node.tag = "text";
  node.kind = svgscene::ElementKind::text;
  for (const char* name : {"x", "fill", "font-weight", "font-family", "style"}) {
    svgscene::Attr a;
    a.name = name;
    a.has_value = true;
    a.value.assign(text);
    node.attrs.push_back(std::move(a));
  }
  (void)fenwa::fnwa_num_or_percent(node, "x", 0);
  for (const char* property : {"fill", "font-weight", "font-family", "stroke", "opacity"})
    (void)fenwa::fnwa_select_same_value(node, property);
  return 0;
}

#include "facade/link_rows.h"

#include <cmath>
#include <functional>
#include <optional>

#include "facade/layer_rows.h"
#include "facade/node_helpers.h"

namespace fenwa {

std::int32_t fnwa_whole_dimension(std::string_view text) {
  if (text.empty()) return 0;
  const unsigned char first = static_cast<unsigned char>(text.front());
  if (first == ' ' || (first >= '\t' && first <= '\r')) return 0;
  double value = 0;
  if (svgscene::read_c_double(text, value) != text.size()) return 0;
  if (!std::isfinite(value) || std::fabs(value) > 2000000000.0) return 0;
  return static_cast<std::int32_t>(std::trunc(value));
}

std::string fnwa_image_href(const svgscene::Node& image) {
  if (std::optional<std::string> href = fnwa_attr_exact(image, "xlink:href")) return *href;
  return fnwa_attr_exact(image, "href").value_or(std::string());
}

std::uint64_t fnwa_href_key(std::string_view href) {
  if (href.empty()) return 0;
  const std::uint64_t h = std::hash<std::string_view>{}(href);
  return (h ^ (static_cast<std::uint64_t>(href.size()) * 0x9E3779B97F4A7C15ull)) | 1u;
}

FNWALinkRow fnwa_link_row(const svgscene::Node& image, bool fingerprint) {
  FNWALinkRow row;
  row.nid = image.nid;
  row.id = fnwa_attr_exact(image, "id").value_or(std::string());
  row.name = fnwa_attr_exact(image, "se:link-name").value_or("image");
  row.link = fnwa_attr_exact(image, "se:link-href").value_or(std::string());
  row.w = fnwa_whole_dimension(fnwa_attr_exact(image, "width").value_or(std::string()));
  row.h = fnwa_whole_dimension(fnwa_attr_exact(image, "height").value_or(std::string()));
  row.preview = fnwa_attr_exact(image, "se:preview-scaled").has_value();
  row.external = fnwa_attr_exact(image, "se:link-preview").has_value();
  if (fingerprint) {
    const std::string href = fnwa_image_href(image);
    row.data = href.rfind("data:", 0) == 0;
    row.key = fnwa_href_key(href);
  }
  return row;
}

nlohmann::json fnwa_link_row_json(const FNWALinkRow& row) {
  return {{"nid", row.nid},
          {"id", fnwa_utf8_or_empty(row.id)},
          {"name", fnwa_utf8_or_empty(row.name)},
          {"link", fnwa_utf8_or_empty(row.link)},
          {"w", row.w},
          {"h", row.h},
          {"preview", row.preview},
          {"external", row.external},
          {"data", row.data},
          {"key", row.key},
          {"linked", !row.link.empty()}};
}

}  // namespace fenwa

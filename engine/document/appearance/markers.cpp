#include "document/appearance/markers.h"

#include <algorithm>
#include <array>

#include "document/appearance/panel_text.h"
#include "scene/tree_helpers.h"

namespace svgscene {

namespace {

constexpr std::array<const char*, 14> kTypeNames = {
    "arrow",  "circle",     "openarrow", "triangle", "opentriangle", "concave", "opencircle",
    "square", "opensquare", "diamond",   "bar",      "slash",        "dot",     "tail"};

// A valid scale is a leading number greater than 0, clamped to 10..1000.
std::optional<double> read_scale(const Node& element, std::string_view name) {
  const std::string value = element.attr(name);
  if (value.empty()) return std::nullopt;
  double v = 0;
  if (read_c_double(value, v) == 0 || !(v > 0)) return std::nullopt;
  return std::clamp(v, 10.0, 1000.0);
}

}  // namespace

const char* marker_attr_name(MarkerPosition position) {
  switch (position) {
    case MarkerPosition::start:
      return "marker-start";
    case MarkerPosition::mid:
      return "marker-mid";
    default:
      return "marker-end";
  }
}

const char* markerPositionName(MarkerPosition position) {
  switch (position) {
    case MarkerPosition::start:
      return "start";
    case MarkerPosition::mid:
      return "mid";
    default:
      return "end";
  }
}

const char* markerTypeName(MarkerType type) {
  const auto v = static_cast<std::int32_t>(type);
  return v >= 1 && v <= 13 ? kTypeNames[static_cast<std::size_t>(v)] : kTypeNames[0];
}

std::optional<MarkerType> markerTypeFromName(std::string_view name) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i)
    if (name == kTypeNames[i]) return static_cast<MarkerType>(i);
  return std::nullopt;
}

std::string markerScaleAttrFor(MarkerPosition position) {
  return std::string("data-fnwa-marker-scale-") + markerPositionName(position);
}

double marker_scale_of(const Node& element, MarkerPosition position) {
  if (auto v = read_scale(element, markerScaleAttrFor(position))) return *v;
  if (auto v = read_scale(element, "data-fnwa-marker-scale")) return *v;
  return 100;
}

MarkerAlign marker_align_of(const Node& element) {
  return element.attr("data-fnwa-marker-align") == "extend" ? MarkerAlign::extend
                                                            : MarkerAlign::inside;
}

bool parse_arrowhead_marker_id(std::string_view id, MarkerType* type, MarkerPosition* position) {
  if (!id.starts_with(kArrowheadIdPrefix)) return false;
  const std::string_view rest = id.substr(kArrowheadIdPrefix.size());
  const std::size_t first = rest.find('_');
  if (first == std::string_view::npos) return false;
  const std::size_t second = rest.find('_', first + 1);
  if (second == std::string_view::npos) return false;
  const auto t = markerTypeFromName(rest.substr(0, first));
  if (!t) return false;
  const std::string_view pos = rest.substr(first + 1, second - first - 1);
  MarkerPosition p;
  if (pos == "start") {
    p = MarkerPosition::start;
  } else if (pos == "mid") {
    p = MarkerPosition::mid;
  } else if (pos == "end") {
    p = MarkerPosition::end;
  } else {
    return false;
  }
  if (type) *type = *t;
  if (position) *position = p;
  return true;
}

std::string marker_ref_id(std::string_view value) {
  if (!value.starts_with("url(")) return {};
  const std::size_t hash = value.find('#');
  if (hash == std::string_view::npos) return {};
  const std::size_t close = value.find(')', hash);
  if (close == std::string_view::npos) return {};
  return std::string(value.substr(hash + 1, close - hash - 1));
}

std::string marker_type_name_at(const Node& element, MarkerPosition position) {
  const std::string value = element.attr(marker_attr_name(position));
  if (value.empty()) return "none";
  std::string lower = value;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "none") return "none";
  MarkerType type;
  if (parse_arrowhead_marker_id(marker_ref_id(value), &type, nullptr)) return markerTypeName(type);
  return "custom";
}

const Node* arrowhead_marker_at(const Scene& scene, const Node& element, MarkerPosition position) {
  const std::string id = marker_ref_id(element.attr(marker_attr_name(position)));
  if (!std::string_view(id).starts_with(kArrowheadIdPrefix)) return nullptr;
  const Node* found = find_element_by_id(scene.root(), id);
  if (!found || localName(found->tag) != "marker") return nullptr;
  return found;
}

MarkerType marker_type_of(const Node& marker) {
  MarkerType type;
  if (parse_arrowhead_marker_id(marker.attr("id"), &type, nullptr)) return type;
  for (const Node& c : marker.children)
    if (c.is_element() && localName(c.tag) == "circle") return MarkerType::circle;
  return MarkerType::arrow;
}

bool marker_eligible(const Node& node) {
  if (!node.is_element()) return false;
  switch (node.kind) {
    case ElementKind::path:
    case ElementKind::line:
    case ElementKind::polyline:
    case ElementKind::polygon:
      return true;
    default:
      return false;
  }
}

std::vector<std::uint64_t> marker_eligible_nids(const Scene& scene,
                                                const std::vector<std::uint64_t>& nids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (n && marker_eligible(*n)) out.push_back(nid);
  }
  return out;
}

std::string format_marker_number(double value) {
  std::string s = fixed_decimals_text(value, 3);
  if (s == "-0") s = "0";
  return s;
}

}  // namespace svgscene

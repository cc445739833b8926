#include "document/appearance/numeric_attrs.h"

#include <cmath>
#include <limits>

#include "scene/attr_labels.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

// strtod from the start: NaN when no number can be read.
double leading_number(std::string_view text) {
  double v = 0;
  if (read_c_double(text, v) == 0) return std::numeric_limits<double>::quiet_NaN();
  return v;
}

std::vector<std::uint64_t> existing(const Scene& scene, const std::vector<std::uint64_t>& nids) {
  std::vector<std::uint64_t> kept;
  for (std::uint64_t nid : nids)
    if (scene.find(nid)) kept.push_back(nid);
  return kept;
}

bool all_have_opacity(const Scene& scene, const std::vector<std::uint64_t>& nids, double target) {
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (!n || !(opacity_of(*n) == target)) return false;
  }
  return true;
}

}  // namespace

double opacity_of(const Node& node) {
  if (const Attr* style = node.find("style")) {
    for (const StyleDecl& d : parse_style_decls(style->value)) {
      if (d.name != "opacity" || d.value.empty()) continue;
      const double v = leading_number(d.value);
      if (!std::isnan(v)) return v;
    }
  }
  const std::string own = node.attr("opacity");
  if (!own.empty()) {
    const double v = leading_number(own);
    if (!std::isnan(v)) return v;
  }
  return 1.0;
}

EditResult change_attribute(Scene& scene, const std::vector<std::uint64_t>& nids,
                            const std::string& name, const std::optional<std::string>& value) {
  const std::vector<std::uint64_t> kept = existing(scene, nids);
  if (kept.empty()) return {};
  if (name == "opacity" && value && all_have_opacity(scene, kept, leading_number(*value))) {
    EditResult r;
    r.ok = true;
    return r;
  }
  return set_attr_unshadowed_labeled(scene, kept, name, value, attr_change_label(name));
}

EditResult set_opacity(Scene& scene, const std::vector<std::uint64_t>& nids, double percent) {
  const std::string text = format_js_number(percent * 0.01);
  const std::vector<std::uint64_t> kept = existing(scene, nids);
  if (kept.empty()) return {};
  if (all_have_opacity(scene, kept, leading_number(text))) {
    EditResult r;
    r.ok = true;
    return r;
  }
  Transaction tx = scene.begin(attr_change_label("opacity"), false);
  for (std::uint64_t nid : kept)
    if (const Node* n = scene.find(nid)) tx_set_attr_unshadowed(tx, *n, "opacity", text);
  return commit_edit(scene, tx);
}

EditResult set_corner_radius(Scene& scene, const std::vector<std::uint64_t>& nids, double radius) {
  if (!std::isfinite(radius) || radius < 0) return {};
  std::vector<std::uint64_t> rects;
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (n && n->is_element() && n->kind == ElementKind::rect) rects.push_back(nid);
  }
  if (rects.empty()) return {};
  const std::string text = format_js_number(radius);
  Transaction tx = scene.begin(attr_change_label("corner-radius"), false);
  for (std::uint64_t nid : rects) {
    if (const Node* n = scene.find(nid)) {
      tx_set_attr_unshadowed(tx, *n, "rx", text);
      tx_set_attr_unshadowed(tx, *n, "ry", text);
    }
  }
  return commit_edit(scene, tx);
}

}  // namespace svgscene

#include "document/appearance/blend.h"

#include <algorithm>
#include <optional>

#include "document/appearance/colors.h"
#include "scene/attr_labels.h"
#include "scene/style_decl.h"

namespace svgscene {
namespace {

constexpr std::string_view kCssBlends[] = {"normal",     "multiply",   "screen",      "overlay",
                                           "darken",     "lighten",    "color-dodge", "color-burn",
                                           "hard-light", "soft-light", "difference",  "exclusion",
                                           "hue",        "saturation", "color",       "luminosity"};

constexpr std::string_view kSkiaBlends[] = {"clear",    "src",    "dst",     "src-over", "dst-over",
                                            "src-in",   "dst-in", "src-out", "dst-out",  "src-atop",
                                            "dst-atop", "xor",    "plus",    "modulate"};

template <std::size_t N>
bool in_list(const std::string_view (&list)[N], std::string_view name) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

bool flag_on(const std::string& v) { return v == "1" || v == "true" || v == "on"; }

}  // namespace

bool is_css_blend(std::string_view name) { return in_list(kCssBlends, trim_lower_c_space(name)); }

bool is_skia_blend(std::string_view name) { return in_list(kSkiaBlends, trim_lower_c_space(name)); }

std::string blend_of(const Node& node) {
  const std::string editor = trim_lower_c_space(node.attr("data-fnwa-blend"));
  if (in_list(kSkiaBlends, editor)) return editor;
  if (const Attr* style = node.find("style"))
    for (const StyleDecl& d : parse_style_decls(style->value))
      if (d.name == "mix-blend-mode" && !d.value.empty()) return trim_lower_c_space(d.value);
  const std::string attr = trim_lower_c_space(node.attr("mix-blend-mode"));
  if (!attr.empty()) return attr;
  return "normal";
}

EditResult set_blend_mode(Scene& scene, const std::vector<std::uint64_t>& nids,
                          const std::string& mode) {
  const std::string m = trim_lower_c_space(mode);
  const bool css = in_list(kCssBlends, m);
  const bool skia = in_list(kSkiaBlends, m);
  if (!css && !skia) return {};
  std::vector<std::uint64_t> kept;
  for (std::uint64_t nid : nids)
    if (scene.find(nid)) kept.push_back(nid);
  if (kept.empty()) return {};
  Transaction tx = scene.begin("Blend Mode", false);
  for (std::uint64_t nid : kept) {
    const Node* n = scene.find(nid);
    if (!n || blend_of(*n) == m) continue;
    std::vector<StyleDecl> decls;
    if (const Attr* style = n->find("style")) decls = parse_style_decls(style->value);
    std::erase_if(decls, [](const StyleDecl& d) { return d.name == "mix-blend-mode"; });
    if (css && m != "normal") decls.push_back({"mix-blend-mode", m});
    std::string text = serialize_style_decls(decls);
    tx.set_attr(nid, "style",
                text.empty() ? std::nullopt : std::optional<std::string>(std::move(text)));
    tx.set_attr(nid, "mix-blend-mode", std::nullopt);
    tx.set_attr(nid, "data-fnwa-blend", skia ? std::optional<std::string>(m) : std::nullopt);
  }
  return commit_edit(scene, tx);
}

bool knockout_of(const Node& node) {
  std::string v = trim_lower_c_space(node.attr("data-fnwa-knockout"));
  if (v.empty()) v = trim_lower_c_space(node.attr("data-knockout"));
  return flag_on(v);
}

EditResult set_knockout(Scene& scene, const std::vector<std::uint64_t>& nids, bool on) {
  std::vector<std::uint64_t> groups;
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (n && n->is_element() && localName(n->tag) == "g") groups.push_back(nid);
  }
  if (groups.empty()) return {};
  Transaction tx = scene.begin("Knockout Group", false);
  for (std::uint64_t nid : groups) {
    tx.set_attr(nid, "data-fnwa-knockout", on ? std::optional<std::string>("1") : std::nullopt);
    const Node* n = scene.find(nid);
    if (n && !n->attr("data-knockout").empty()) tx.set_attr(nid, "data-knockout", std::nullopt);
  }
  return commit_edit(scene, tx);
}

namespace {

bool style_declares_vector_effect(const Node& n) {
  for (const StyleDecl& d : parse_style_decls(n.attr("style"))) {
    if (d.name == "vector-effect" && !d.value.empty()) return true;
  }
  return false;
}

}  // namespace

EditResult set_non_scaling_stroke(Scene& scene, const std::vector<std::uint64_t>& nids, bool on) {
  std::vector<std::uint64_t> targets;
  bool any_set = false;
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (!n || !n->is_element()) continue;
    targets.push_back(nid);
    any_set = any_set || !n->attr("vector-effect").empty() || style_declares_vector_effect(*n);
  }
  if (targets.empty() || (!on && !any_set)) return {};
  Transaction tx = scene.begin(attr_change_label("vector-effect"), false);
  const std::string value = on ? "non-scaling-stroke" : "none";
  for (std::uint64_t nid : targets) {
    if (const Node* n = scene.find(nid)) tx_set_attr_unshadowed(tx, *n, "vector-effect", value);
  }
  tx.set_selection(targets);
  if (tx.set.empty()) {
    scene.rollback(tx);
    EditResult r;
    r.ok = true;
    return r;
  }
  return commit_edit(scene, tx);
}

}  // namespace svgscene

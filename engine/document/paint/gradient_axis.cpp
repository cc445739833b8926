#include "document/paint/gradient_axis.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <utility>

#include "document/paint/paint_servers.h"
#include "scene/node_builders.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

constexpr const char* kLabel = "Gradient Tool";

Node axis_gradient(bool user_space, const std::string& color, double x1, double y1, double x2,
                   double y2) {
  Node g = make_element("linearGradient",
                        {{"gradientUnits", user_space ? "userSpaceOnUse" : "objectBoundingBox"},
                         {"x1", gradAxisStr(x1)},
                         {"y1", gradAxisStr(y1)},
                         {"x2", gradAxisStr(x2)},
                         {"y2", gradAxisStr(y2)}});
  g.children.push_back(make_empty_element(
      "stop", {{"offset", "0"}, {"stop-color", color.empty() ? "#808080" : color}}));
  g.children.push_back(make_empty_element("stop", {{"offset", "1"}, {"stop-color", "#ffffff"}}));
  return g;
}

// Inserts the gradient and paints the elements, in one committed step; nothing is left behind
// when the gradient cannot be inserted.
SetGradientResult paint_with_axis(Scene& scene, const std::vector<std::uint64_t>& elements,
                                  PaintTarget target, Node gradient, const std::string& id) {
  Transaction tx = scene.begin(kLabel, false);
  const std::uint64_t server = insert_paint_server_def(scene, tx, std::move(gradient), id);
  if (server == 0) {
    scene.rollback(tx);
    return SetGradientResult{false, 0, {}, false, "insertDef failed"};
  }
  const std::string name = paintTargetName(target);
  for (std::uint64_t nid : elements) set_paint_attr(tx, scene, nid, name, "url(#" + id + ")");
  scene.commit(tx);
  return SetGradientResult{true, server, id, false, {}};
}

}  // namespace

std::string gradAxisStr(double x) {
  if (!std::isfinite(x)) return "0";
  const double scaled = std::floor(x * 100000.0 + 0.5);
  // Beyond what a signed 64-bit integer holds the five decimals are below the double's precision.
  if (!(std::fabs(scaled) < 9.2e18)) return js_number_to_string(x);
  const auto n = static_cast<std::int64_t>(scaled);
  if (n == 0) return "0";
  const std::uint64_t m = n < 0 ? static_cast<std::uint64_t>(-n) : static_cast<std::uint64_t>(n);
  char buf[48];
  int len = std::snprintf(buf, sizeof buf, "%s%" PRIu64, n < 0 ? "-" : "", m / 100000);
  std::string out(buf, static_cast<std::size_t>(len));
  if (const std::uint64_t frac = m % 100000; frac != 0) {
    len = std::snprintf(buf, sizeof buf, "%05" PRIu64, frac);
    std::string digits(buf, static_cast<std::size_t>(len));
    while (digits.back() == '0') digits.pop_back();
    out += "." + digits;
  }
  return out;
}

bool edit_gradient_axis(Scene& scene, std::uint64_t gradient_nid, const GradientAxisEdit& edit) {
  const Node* g = scene.find(gradient_nid);
  if (g == nullptr || !g->is_element() ||
      (g->kind != ElementKind::linearGradient && g->kind != ElementKind::radialGradient))
    return false;
  const std::pair<const char*, const std::optional<double>*> coords[] = {
      {"x1", &edit.x1}, {"y1", &edit.y1}, {"x2", &edit.x2}, {"y2", &edit.y2}, {"cx", &edit.cx},
      {"cy", &edit.cy}, {"r", &edit.r},   {"fx", &edit.fx}, {"fy", &edit.fy}};
  if (!edit.units) {
    bool any = edit.drop_transform && !g->attr("gradientTransform").empty();
    for (const auto& [name, value] : coords) any = any || value->has_value();
    if (!any) return false;
  }
  Transaction tx = scene.begin(kLabel, false);
  for (const auto& [name, value] : coords)
    if (*value) tx.set_attr(gradient_nid, name, gradAxisStr(**value));
  if (edit.units) tx.set_attr(gradient_nid, "gradientUnits", *edit.units);
  if (edit.drop_transform) tx.set_attr(gradient_nid, "gradientTransform", std::nullopt);
  scene.commit(tx);
  return true;
}

SetGradientResult create_gradient_axis(Scene& scene, std::uint64_t nid, PaintTarget target,
                                       const std::string& color, double x1, double y1, double x2,
                                       double y2, const std::string& id) {
  const Node* n = scene.find(nid);
  if (n == nullptr || !n->is_element())
    return SetGradientResult{false, 0, {}, false, "bad element"};
  return paint_with_axis(scene, {nid}, target, axis_gradient(false, color, x1, y1, x2, y2), id);
}

SetGradientResult create_gradient_axis_multi(Scene& scene, const std::vector<std::uint64_t>& nids,
                                             PaintTarget target, const std::string& color,
                                             double x1, double y1, double x2, double y2,
                                             const std::string& id) {
  const std::vector<std::uint64_t> elements = existing_elements(scene, nids);
  if (elements.size() < 2)
    return SetGradientResult{false, 0, {}, false, "multi gradient needs >= 2 elements"};
  return paint_with_axis(scene, elements, target, axis_gradient(true, color, x1, y1, x2, y2), id);
}

}  // namespace svgscene

// Element ids and the shapes of the shape tools.
#include <cmath>
#include <unordered_set>

#include "facade/model.h"
#include "facade/scene_passes.h"
#include "facade/styling_helpers.h"
#include "scene/id_allocator.h"
#include "scene/node_builders.h"
#include "scene/writer.h"

namespace fenwa {

using svgscene::Node;

namespace {

// Fill, stroke (unless none), width, and round joins and caps on a visible stroke.
void apply_new_shape_style(std::vector<std::pair<std::string, std::string>>& attrs,
                           const std::string& fill, const std::string& stroke,
                           const std::string& width, bool joins_and_caps) {
  attrs.emplace_back("fill", fill);
  const bool no_stroke = fnwa_paint_is_none(stroke);
  if (!no_stroke) attrs.emplace_back("stroke", stroke);
  attrs.emplace_back("stroke-width", width);
  if (joins_and_caps && !no_stroke) {
    attrs.emplace_back("stroke-linejoin", "round");
    attrs.emplace_back("stroke-linecap", "round");
  }
}

}  // namespace

std::int64_t FNWASkiaModel::masterEnsureElementIds() {
  if (!master_) return 0;
  try {
    static const std::unordered_set<std::string_view> kinds = {
        "a",    "g",     "use",    "path",    "rect",    "line",
        "text", "image", "circle", "ellipse", "polygon", "polyline"};
    Node& root = master_->root();
    std::vector<Node*> taken;
    std::vector<Node*> stack{&root};
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      if (n->is_element()) {
        const std::string_view l = svgscene::localName(n->tag);
        if (l == "defs") continue;
        if (kinds.count(l) && n->attr("id").empty()) taken.push_back(n);
      }
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
    if (taken.empty()) return 0;
    svgscene::IdAllocator ids(root);
    std::int64_t count = 0;
    for (Node* n : taken) {
      const std::string id = ids.next();
      if (n->find("id")) continue;  // an empty id stays as the author wrote it
      n->attrs.push_back(svgscene::make_attr("id", id));
      ++count;
    }
    return count;
  } catch (...) {
    return 0;
  }
}

std::optional<std::string> FNWASkiaModel::masterCreateShape(
    std::optional<std::string_view> kind, std::optional<std::string_view> currentLayer, double x,
    double y, double w, double h) {
  if (!kind || !master_) return std::nullopt;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) ||
      !(w > 0) || !(h > 0)) {
    return std::nullopt;
  }
  try {
    closePreview();
    svgscene::Scene& scene = *master_;
    const std::uint64_t layer = fnwa_target_layer_nid(
        scene.root(), currentLayer ? *currentLayer : std::string_view(), currentLayer_);
    if (layer == 0) return std::nullopt;
    const std::string id = svgscene::IdAllocator(scene.root()).next();
    using svgscene::js_num;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::string tag = "rect";
    std::string label = "Create rect";
    if (*kind == "ellipse") {
      tag = "ellipse";
      label = "Create ellipse";
      attrs = {{"cx", js_num(x + w / 2)},
               {"cy", js_num(y + h / 2)},
               {"rx", js_num(w / 2)},
               {"ry", js_num(h / 2)},
               {"id", id}};
    } else {
      attrs = {{"x", js_num(x)}, {"y", js_num(y)}, {"width", js_num(w)}, {"height", js_num(h)}};
      if (*kind == "roundedrect") {
        label = "Create rounded rect";
        attrs.emplace_back("rx", "10");
        attrs.emplace_back("ry", "10");
      }
      attrs.emplace_back("id", id);
    }
    apply_new_shape_style(attrs, curShapeFill_, curShapeStroke_,
                          fnwa_optional_num_text(curShapeStrokeWidth_, "1.5"), true);
    attrs.emplace_back("style", "pointer-events:inherit");
    const Node* parent = scene.find(layer);
    if (!parent) return std::nullopt;
    const std::size_t index = parent->children.size();
    svgscene::Transaction tx = scene.begin(label, false);
    const std::uint64_t nid = tx.insert(layer, index, fnwa_make_element(tag, attrs));
    if (nid == 0) {
      scene.rollback(tx);
      return std::nullopt;
    }
    tx.set_selection({nid});
    scene.commit(tx);
    const nlohmann::json marks = nidStringsForNodes(scene, {nid});
    if (marks.empty()) return std::nullopt;
    return marks.front().get<std::string>();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace fenwa

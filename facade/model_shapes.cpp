// Element ids and the shapes of the shape tools.
#include <cmath>
#include <unordered_set>

#include "facade/model.h"
#include "facade/model_cutting_util.h"
#include "facade/scene_passes.h"
#include "facade/styling_helpers.h"
#include "scene/id_allocator.h"
#include "scene/node_builders.h"
#include "scene/writer.h"

namespace fenwa {

using svgscene::Node;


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
    using svgscene::js_num;
    FnwaNewShape shape;
    std::string label = "Create rect";
    if (*kind == "ellipse") {
      label = "Create ellipse";
      shape.tag = "ellipse";
      shape.geometry = {{"cx", js_num(x + w / 2)},
                        {"cy", js_num(y + h / 2)},
                        {"rx", js_num(w / 2)},
                        {"ry", js_num(h / 2)}};
    } else {
      shape.tag = "rect";
      shape.geometry = {{"x", js_num(x)}, {"y", js_num(y)}, {"width", js_num(w)}, {"height", js_num(h)}};
      if (*kind == "roundedrect") {
        label = "Create rounded rect";
        shape.geometry.emplace_back("rx", "10");
        shape.geometry.emplace_back("ry", "10");
      }
    }
    return fnwa_insert_new_shape(*master_, currentLayer ? *currentLayer : std::string_view(),
                                 currentLayer_, std::move(shape), currentShapePaint("1.5"), label,
                                 true);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace fenwa

#include "facade/artboard_thumbs.h"

#include <exception>
#include <utility>

#include "facade/deliverable_passes.h"
#include "facade/perf_spans.h"
#include "facade/picture_raster.h"
#include "scene/boxes.h"
#include "scene/path_data.h"
#include "scene/shapes.h"
#include "scene/transforms.h"

namespace fenwa {

using svgscene::ElementKind;
using svgscene::Node;
using svgscene::Rect;

FNWAArtboardThumbRecording::FNWAArtboardThumbRecording(svgscene::Picture&& picture,
                                                       std::int64_t pixel_width,
                                                       std::int64_t pixel_height)
    : picture_(std::exchange(picture, svgscene::Picture{})),
      pixel_width_(pixel_width),
      pixel_height_(pixel_height) {}

PreviewImagePtr FNWAArtboardThumbRecording::renderImage() const {
  if (!picture_.valid() || pixel_width_ < 1 || pixel_height_ < 1) return nullptr;
  const FNWAPerfSpan span = FNWAPerfSpanBegin("artboard-thumb.raster");
  PreviewImagePtr image;
  try {
    image = fnwa_render_picture_pixels(picture_, pixel_width_, pixel_height_, svgscene::Mat3{});
  } catch (const std::exception&) {
    image = nullptr;
  }
  FNWAPerfSpanEnd(span, pixel_width_ * pixel_height_);
  return image;
}

namespace {

enum class Own { leaf, container, fail };

// The node's own contribution: a leaf box, a container whose element children follow, or failure.
Own own_bounds(const Node& root, const Node& n, Rect& box) {
  if (fnwa_is_definition_element(n) || fnwa_is_description_element(n)) return Own::leaf;
  if (svgscene::is_basic_shape_kind(n.kind)) {
    const svgscene::PathData geometry = svgscene::node_geometry(n);
    if (!geometry.segs.empty()) box.unite(geometry.bbox());
    return Own::leaf;
  }
  if (n.kind == ElementKind::text) {
    Rect t;
    if (!svgscene::text_local_box(root, n, t)) return Own::fail;
    box.unite(t);
    return Own::leaf;
  }
  if (n.kind == ElementKind::image) {
    const double w = n.num("width", 0);
    const double h = n.num("height", 0);
    if (w > 0 && h > 0) {
      const double x = n.num("x", 0);
      const double y = n.num("y", 0);
      box.unite(Rect{x, y, x + w, y + h});
    }
    return Own::leaf;
  }
  if (n.kind == ElementKind::g) return Own::container;
  if (n.kind == ElementKind::unknown) {
    const std::string l = fnwa_lower_local_name(n);
    if (l == "a" || l == "switch") return Own::container;
  }
  return Own::fail;
}

}  // namespace

bool fnwa_local_bounds(const Node& root, const Node& node, Rect& out, int& budget) {
  struct Frame {
    const Node* node;
    Rect box;  // in the node's own coordinates
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  // Enters a node: a leaf's box is returned at once, a container is pushed.
  auto enter = [&](const Node& n, Rect& leaf, bool& pushed) {
    pushed = false;
    if (budget < 1) return false;
    --budget;
    Rect box;
    switch (own_bounds(root, n, box)) {
      case Own::fail:
        return false;
      case Own::leaf:
        leaf = box;
        return true;
      case Own::container:
        stack.push_back(Frame{&n, Rect{}, 0});
        pushed = true;
        return true;
    }
    return false;
  };
  Rect leaf;
  bool pushed = false;
  if (!enter(node, leaf, pushed)) return false;
  if (!pushed) {
    out.unite(leaf);
    return true;
  }
  while (!stack.empty()) {
    Frame& top = stack.back();
    const auto& kids = top.node->children;
    while (top.next < kids.size() && !kids[top.next].is_element()) ++top.next;
    if (top.next < kids.size()) {
      const Node& child = kids[top.next++];
      Rect child_box;
      if (!enter(child, child_box, pushed)) return false;
      if (!pushed)
        stack.back().box.unite(
            svgscene::mapped_bounds(child_box, svgscene::local_transform(child)));
      continue;
    }
    const Frame done = top;
    stack.pop_back();
    if (stack.empty()) {
      out.unite(done.box);
    } else {
      stack.back().box.unite(
          svgscene::mapped_bounds(done.box, svgscene::local_transform(*done.node)));
    }
  }
  return true;
}

}  // namespace fenwa

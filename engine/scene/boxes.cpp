#include "scene/boxes.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "scene/path_data.h"
#include "scene/shapes.h"
#include "scene/style_decl.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"

namespace svgscene {

namespace {

// Set once by the canvas view when its class loads, before any document opens; an atomic so
// that the unlocked reads on every measure are well defined.
std::atomic<TextBoxMeasure> g_text_box_measure{nullptr};

constexpr int kMaxGradientHops = 15;

bool is_trailing_space(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

void add_mapped_corners(const Rect& r, const Mat3& m, Rect& out) {
  out.add(m.apply(Point{r.x0, r.y0}));
  out.add(m.apply(Point{r.x1, r.y0}));
  out.add(m.apply(Point{r.x1, r.y1}));
  out.add(m.apply(Point{r.x0, r.y1}));
}

// Unites the outlines (and text boxes) of the container's element children, entering groups to
// any depth, under `m`.
void collect_children(const Node& root, const Node& container, const Mat3& m, Rect& out) {
  struct Item {
    const Node* node;
    Mat3 m;  // maps the node's parent's coordinates
  };
  std::vector<Item> stack;
  auto push_children = [&](const Node& n, const Mat3& mm) {
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) {
      if (it->is_element()) stack.push_back(Item{&*it, mm});
    }
  };
  push_children(container, m);
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    const Node& child = *item.node;
    const Mat3 mm = item.m.mul(local_transform(child));
    PathData g = node_geometry(child);
    if (!g.segs.empty()) {
      g.applyTransform(mm);
      const Rect b = g.bbox();
      if (!b.empty()) out.unite(b);
      continue;
    }
    Rect text;
    if (text_local_box(root, child, text)) {
      add_mapped_corners(text, mm, out);
      continue;
    }
    push_children(child, mm);
  }
}

}  // namespace

void set_text_box_measure(TextBoxMeasure measure) {
  g_text_box_measure.store(measure, std::memory_order_release);
}

bool text_local_box(const Node& root, const Node& node, Rect& out) {
  const TextBoxMeasure measure = g_text_box_measure.load(std::memory_order_acquire);
  if (!measure || !node.is_element()) return false;
  if (node.kind != ElementKind::text && localName(node.tag) != "text") return false;
  Rect r;
  if (!measure(root, node, r) || r.empty()) return false;
  out = r;
  return true;
}

bool clip_region_box(const Node& root, const Node& node, const Mat3& m, Rect& out) {
  if (!node.is_element()) return false;
  const Attr* attr = node.find("clip-path");
  if (!attr) return false;
  const std::string_view value = attr->value;
  const std::size_t hash = value.find('#');
  if (hash == std::string_view::npos) return false;
  std::string_view id = value.substr(hash + 1);
  const std::size_t close = id.find(')');
  if (close != std::string_view::npos) id = id.substr(0, close);
  while (!id.empty() && is_trailing_space(id.back())) id.remove_suffix(1);
  if (id.empty()) return false;

  // The first element bearing the id is the one referenced; anything but a clipPath is no clip.
  const Node* clip = find_element_by_id(root, id);
  if (!clip || clip->kind != ElementKind::clipPath) return false;
  if (ascii_lower(clip->attr("clipPathUnits")).find("objectboundingbox") != std::string::npos) {
    return false;
  }
  Rect r;
  collect_children(root, *clip, m.mul(local_transform(*clip)), r);
  if (r.empty()) return false;
  out = r;
  return true;
}

Rect clip_visible_box(const Node& root, const Node& node, const Mat3& m, const Rect& box) {
  Rect clip;
  if (!clip_region_box(root, node, m, clip)) return box;
  if (box.empty()) return clip;
  const Rect cut{box.x0 > clip.x0 ? box.x0 : clip.x0, box.y0 > clip.y0 ? box.y0 : clip.y0,
                 box.x1 < clip.x1 ? box.x1 : clip.x1, box.y1 < clip.y1 ? box.y1 : clip.y1};
  return cut.empty() ? clip : cut;
}

Mat3 gradient_unit_to_user(bool object_bbox, const Mat3& gradient_transform, const Rect& bbox) {
  if (!object_bbox) return gradient_transform;
  // An empty box has no extent; its corner is still the one it holds.
  double w = bbox.empty() ? 0 : bbox.x1 - bbox.x0;
  double h = bbox.empty() ? 0 : bbox.y1 - bbox.y0;
  if (w <= 0) w = 1;
  if (h <= 0) h = 1;
  return Mat3{w, 0, 0, h, bbox.x0, bbox.y0}.mul(gradient_transform);
}

bool gradient_def_to_user(const Node& root, const Node& gradient, const Rect& bbox, Mat3& out) {
  const Attr* units = nullptr;
  const Attr* transform = nullptr;
  const Node* current = &gradient;
  for (int hop = 0;; ++hop) {
    if (!units) units = current->find("gradientUnits");
    if (!transform) transform = current->find("gradientTransform");
    if ((units && transform) || hop == kMaxGradientHops) break;
    const std::string href = current->href();
    std::string_view ref = href;
    if (ref.empty()) break;
    if (ref.front() == '#') ref.remove_prefix(1);
    const Node* target = find_element_by_id(root, ref);
    if (!target || target == current) break;
    current = target;
  }
  const bool object_bbox = !units || trim_lower(units->value) != "userspaceonuse";
  if (object_bbox && bbox.empty()) return false;
  const Mat3 g = transform ? parse_transform(transform->value) : Mat3{};
  out = gradient_unit_to_user(object_bbox, g, bbox);
  return true;
}

bool gradient_def_to_document(const Node& root, const Node& element, const Node& gradient,
                              const Rect& bbox, Mat3& out) {
  Mat3 g;
  if (!gradient_def_to_user(root, gradient, bbox, g)) return false;
  out = absolute_transform(root, element.nid).mul(g);
  return true;
}

double stroke_align_fraction(const Node& node) {
  const std::string align = trim_lower(node.attr("data-fnwa-stroke-align"));
  if (align == "inside") return 0;
  if (align == "outside") return 1;
  return 0.5;
}

double stroke_outset(const Node& node, double scale) {
  const Attr* stroke = node.find("stroke");
  if (!stroke || stroke->value.empty() || stroke->value == "none") return 0;
  return scale * stroke_align_fraction(node) * node.num("stroke-width", 1);
}

}  // namespace svgscene

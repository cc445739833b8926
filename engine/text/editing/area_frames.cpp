// Readers of area text: the frame, the typographic settings, the wrap exclusions and the outline
// of a shaped frame, all from the attributes of the <text> element and the shapes it names.
// They never write, and fall back member by member on unreadable values.
#include <algorithm>
#include <cmath>
#include <utility>

#include "scene/markup_scan.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"
#include "text/editing/area_text.h"
#include "text/editing/text_editor.h"
#include "text/editing/text_style_values.h"

namespace svgscene {

namespace {

// The number at the start of `text` when it is finite.
bool read_finite(std::string_view text, double& out) {
  double v = 0;
  if (read_c_double(text, v) == 0 || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool is_text_element(const Node& n) {
  return n.is_element() && (n.kind == ElementKind::text || localName(n.tag) == "text");
}

bool can_shape_frame(const Node& n) {
  const std::string_view tag = localName(n.tag);
  return tag == "path" || tag == "circle" || tag == "ellipse" || tag == "polyline" ||
         tag == "polygon";
}

bool skipped_for_bounds(const Node& n) {
  const std::string_view tag = localName(n.tag);
  return tag == "defs" || tag == "title" || tag == "desc" || tag == "metadata";
}

}  // namespace

std::string_view trim_id_ref(std::string_view ref) {
  std::size_t b = 0;
  std::size_t e = ref.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (b < e && blank(ref[b])) ++b;
  while (e > b && blank(ref[e - 1])) --e;
  ref = ref.substr(b, e - b);
  if (!ref.empty() && ref.front() == '#') ref.remove_prefix(1);
  return ref;
}

double area_attr_number(const Node& element, std::string_view name) {
  const Attr* a = element.find(name);
  double v = 0;
  return a && read_finite(a->value, v) ? v : 0.0;
}

void union_subtree_bbox(const Node& element, const Mat3& m, Rect& box) {
  std::vector<std::pair<const Node*, Mat3>> stack{{&element, m}};
  while (!stack.empty()) {
    const auto [node, matrix] = stack.back();
    stack.pop_back();
    if (!node->is_element() || skipped_for_bounds(*node)) continue;
    PathData geometry = node_geometry(*node);
    if (geometry.segs.empty() && localName(node->tag) == "path") {
      geometry = parse_path_d(node->attr("d"));
    }
    if (!matrix.isIdentity()) geometry.applyTransform(matrix);
    const Rect b = geometry.bbox();
    if (!b.empty()) box.unite(b);
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
      stack.emplace_back(&*it, matrix.mul(local_transform(*it)));
    }
  }
}

std::uint64_t area_shaped_frame(const Scene& scene, std::uint64_t text_nid) {
  const Node* text = scene.find(text_nid);
  if (!text || !is_text_element(*text) || !text->find("data-fnwa-area")) return 0;
  const std::string shape_ref = text->attr("data-fnwa-area-shape");
  const std::string_view ref = trim_id_ref(shape_ref);
  const std::string own_id = text->attr("id");
  if (ref.empty() || own_id.empty()) return 0;

  // One pre-order walk finds both the text's parent and the first element with the id.
  const Node* text_parent = nullptr;
  const Node* shape = nullptr;
  const Node* shape_parent = nullptr;
  std::vector<std::pair<const Node*, const Node*>> stack;  // node, parent
  const Node& root = scene.root();
  for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) {
    stack.emplace_back(&*it, &root);
  }
  while (!stack.empty() && (!text_parent || !shape)) {
    const auto [node, parent] = stack.back();
    stack.pop_back();
    if (node->nid == text_nid && !text_parent) text_parent = parent;
    if (!shape && node->is_element()) {
      if (const Attr* id = node->find("id"); id && id->value == ref) {
        shape = node;
        shape_parent = parent;
      }
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
      stack.emplace_back(&*it, node);
    }
  }
  if (!shape || !text_parent || !can_shape_frame(*shape)) return 0;
  if (trim_id_ref(shape->attr("data-fnwa-area-text")) != own_id) return 0;
  if (shape_parent != text_parent) return 0;
  return shape->nid;
}

std::uint64_t TextEditor::findByAttrId(std::string_view ref) const {
  if (!ref.empty() && ref.front() == '#') ref.remove_prefix(1);
  if (ref.empty()) return 0;
  const Node* found = find_element_by_id(scene.root(), ref);
  return found ? found->nid : 0;
}

AreaFrame TextEditor::readAreaFrame(std::uint64_t text_nid) const {
  AreaFrame f;
  const Node* element = scene.find(text_nid);
  if (!element) return f;
  // Non-finite numbers are unreadable: a frame at infinity would stall every vertical search.
  f.x = area_attr_number(*element, "x");
  f.y = area_attr_number(*element, "y");
  if (const Attr* area = element->find("data-fnwa-area")) {
    const std::string_view v = area->value;
    double w = 0;
    const std::size_t used = read_c_double(v, w);
    if (used > 0 && std::isfinite(w) && w > 0) f.w = w;
    double h = 0;
    if (used > 0 && used < v.size() && v[used] == ',' && read_finite(v.substr(used + 1), h) &&
        h > 0) {
      f.h = h;
    }
  }
  return f;
}

AreaAttrs TextEditor::readAreaAttrs(std::uint64_t text_nid) const {
  AreaAttrs a;
  const Node* element = scene.find(text_nid);
  if (!element) return a;
  AreaFont& f = a.font;
  if (const Attr* family = element->find("font-family")) f.family = family->value;
  const double size = area_attr_number(*element, "font-size");
  f.size = size == 0 ? 16 : size;
  f.weight = element->attr("font-weight");
  f.style = element->attr("font-style");
  f.letter_spacing = element->attr("letter-spacing");
  f.word_spacing = element->attr("word-spacing");
  f.variation_settings = element->attr("font-variation-settings");
  f.stretch = element->attr("font-stretch");
  if (double hscale = 0; read_finite(element->attr("data-fnwa-hscale"), hscale) && hscale > 0) {
    f.hscale = hscale / 100.0;
  }
  if (const std::string k = element->attr("font-kerning"); !k.empty()) f.kerning = k != "none";
  if (const std::string k = element->attr("data-fnwa-kerning"); !k.empty()) {
    f.kerning = !(k == "off" || k == "none" || k == "0");
  }

  a.leading = std::round(f.size * 1.2 * 100.0) / 100.0;
  a.auto_leading = true;
  if (const std::string lead = element->attr("data-fnwa-leading");
      !lead.empty() && lead != "auto") {
    double v = 0;
    if (read_finite(lead, v) && v != 0) {
      a.leading = v;
      a.auto_leading = false;
    }
  }
  if (const std::string align = element->attr("data-fnwa-align"); !align.empty()) a.align = align;
  if (const std::string v = element->attr("data-fnwa-valign");
      v == "center" || v == "bottom" || v == "justify") {
    a.valign = v;
  }
  a.indent_left = area_attr_number(*element, "data-fnwa-indent-left");
  a.indent_right = area_attr_number(*element, "data-fnwa-indent-right");
  a.indent_first = area_attr_number(*element, "data-fnwa-indent-first");
  a.space_before = area_attr_number(*element, "data-fnwa-space-before");
  a.space_after = area_attr_number(*element, "data-fnwa-space-after");
  a.baseline = area_attr_number(*element, "data-fnwa-baseline");
  a.hyphenate = area_attr_number(*element, "data-fnwa-hyphenate") != 0;
  if (const std::string paras = element->attr("data-fnwa-para"); !paras.empty()) {
    a.paras = decode_area_paras(paras);
  }
  a.para_engine = element->attr("data-fnwa-para-engine") == "skia";

  const AreaFrame frame = readAreaFrame(text_nid);
  a.insets = resolve_area_insets(element->attr("data-fnwa-inset"), frame.w, frame.h);
  a.exclusions = readWrapExclusions(text_nid);
  a.outline = readAreaOutline(text_nid, frame);
  return a;
}

std::vector<AreaRect> TextEditor::readWrapExclusions(std::uint64_t text_nid) const {
  std::vector<AreaRect> out;
  const Node* element = scene.find(text_nid);
  if (!element) return out;
  const std::string targets = element->attr("data-fnwa-wrap-targets");
  if (targets.empty()) return out;
  double offset = 0;
  if (!read_finite(element->attr("data-fnwa-wrap-offset"), offset) || offset < 0) offset = 0;
  const std::string own_shape(trim_id_ref(element->attr("data-fnwa-area-shape")));
  const std::optional<Mat3> to_text = invert_transform(absolute_transform(scene.root(), text_nid));
  if (!to_text) return out;

  std::size_t pos = 0;
  while (pos <= targets.size()) {
    std::size_t end = targets.find_first_of(" \t\n,", pos);
    if (end == std::string::npos) end = targets.size();
    const std::string_view piece = trim_id_ref(std::string_view(targets).substr(pos, end - pos));
    pos = end + 1;
    if (piece.empty() || piece == own_shape) continue;
    const std::uint64_t target_nid = findByAttrId(piece);
    const Node* target = target_nid ? scene.find(target_nid) : nullptr;
    if (!target || target_nid == text_nid || !target->is_element()) continue;
    Rect box;
    union_subtree_bbox(*target, absolute_transform(scene.root(), target_nid), box);
    if (box.empty()) continue;
    Rect local;
    for (const Point& corner : {Point{box.x0, box.y0}, Point{box.x1, box.y0}, Point{box.x0, box.y1},
                                Point{box.x1, box.y1}}) {
      local.add(to_text->apply(corner));
    }
    if (!std::isfinite(local.x0) || !std::isfinite(local.y0) || !std::isfinite(local.x1) ||
        !std::isfinite(local.y1)) {
      continue;
    }
    const AreaRect r{local.x0 - offset, local.y0 - offset, local.x1 - local.x0 + 2 * offset,
                     local.y1 - local.y0 + 2 * offset};
    if (r.w > 0 && r.h > 0) out.push_back(r);
  }
  return out;
}

std::vector<std::vector<Point>> TextEditor::readAreaOutline(std::uint64_t text_nid,
                                                            const AreaFrame& frame) const {
  std::vector<std::vector<Point>> out;
  const std::uint64_t shape_nid = area_shaped_frame(scene, text_nid);
  const Node* shape = shape_nid ? scene.find(shape_nid) : nullptr;
  if (!shape) return out;
  PathData geometry = node_geometry(*shape);
  if (geometry.segs.empty()) return out;
  const std::optional<Mat3> to_text = invert_transform(absolute_transform(scene.root(), text_nid));
  if (!to_text) return out;
  geometry.applyTransform(absolute_transform(scene.root(), shape_nid));
  geometry.applyTransform(*to_text);
  // A quarter pixel, or finer than 1/65536 of the shape's extent: a shape millions of pixels
  // across (squeezed into the frame anyway) must not flatten into millions of points.
  const Rect extent = geometry.bbox();
  const double size = std::max(extent.x1 - extent.x0, extent.y1 - extent.y0);
  const double tolerance = std::isfinite(size) ? std::max(0.25, size / 65536) : 0.25;
  std::vector<Polyline> polygons = geometry.flatten(tolerance);
  Rect box;
  for (const Polyline& poly : polygons) {
    for (const Point& p : poly) box.add(p);
  }
  const double bw = box.x1 - box.x0;
  const double bh = box.y1 - box.y0;
  // A box holding NaN or infinity fails these tests too.
  if (box.empty() || !(bw >= 1e-9) || !(bh >= 1e-9) || !std::isfinite(bw) || !std::isfinite(bh)) {
    return out;
  }
  for (Polyline& poly : polygons) {
    if (poly.size() < 3) continue;
    for (Point& p : poly) {
      p.x = (p.x - box.x0) * frame.w / bw + frame.x;
      p.y = (p.y - box.y0) * frame.h / bh + frame.y;
    }
    out.push_back(std::move(poly));
  }
  return out;
}

}  // namespace svgscene

#include "document/appearance/element_frame.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "document/appearance/panel_text.h"
#include "scene/boxes.h"
#include "scene/effective_geometry.h"
#include "scene/transforms.h"
#include "scene/use_bounds.h"

namespace svgscene {

namespace {

Rect box_from(double x, double y, double w, double h) { return Rect{x, y, x + w, y + h}; }

// Steps of the frame that need no children; false in `done` when the content decides.
Rect own_frame(const Node& root, const Node& e, const Mat3& m, bool& done,
               const Rect* known_box = nullptr) {
  done = true;
  Rect text_box;
  if (text_local_box(root, e, text_box) && !text_box.empty()) {
    const Rect r = mapped_bounds(text_box, m);
    if (!r.empty()) return r;
  }
  const std::string_view local = localName(e.tag);
  if (local == "text") {
    const std::string area = e.attr("data-fnwa-area");
    if (!area.empty()) {
      double w = 0;
      double h = 0;
      const std::size_t used = read_c_double(area, w);
      if (used > 0 && used < area.size() && area[used] == ',')
        read_c_double(std::string_view(area).substr(used + 1), h);
      w = std::max(w, 1.0);
      h = std::max(h, 1.0);
      const Rect r = mapped_bounds(box_from(e.num("x", 0), e.num("y", 0), w, h), m);
      if (!r.empty()) return r;
    }
  }
  if (e.kind == ElementKind::use) {
    const double w = e.num("width", 0);
    const double h = e.num("height", 0);
    if (w > 0 && h > 0) {
      const Rect r = mapped_bounds(box_from(e.num("x", 0), e.num("y", 0), w, h), m);
      if (!r.empty()) return r;
    }
  }
  const Rect g = known_box ? *known_box : geometry_box(e);
  if (g.empty()) {
    done = false;
    return Rect{};
  }
  Rect f = mapped_bounds(g, m);
  const double det = m.a * m.d - m.b * m.c;
  const double reach = stroke_outset(e, det == 0 ? 1.0 : std::sqrt(std::fabs(det)));
  if (reach != 0) {
    f.x0 -= reach;
    f.y0 -= reach;
    f.x1 += reach;
    f.y1 += reach;
  }
  return f;
}

}  // namespace

void write_rect_json(std::string& out, const Rect& r) {
  const bool empty = r.empty();
  out += "{\"x\":";
  append_fixed_number(out, r.x0);
  out += ",\"y\":";
  append_fixed_number(out, r.y0);
  out += ",\"width\":";
  append_fixed_number(out, empty ? 0.0 : r.x1 - r.x0);
  out += ",\"height\":";
  append_fixed_number(out, empty ? 0.0 : r.y1 - r.y0);
  out += '}';
}

void write_attr_entry(std::string& out, bool& first, const Node& element, std::string_view key,
                      std::string_view name) {
  const Attr* a = element.find(name);
  if (!a) return;
  if (!first) out += ',';
  first = false;
  write_json_string(out, key);
  out += ':';
  write_json_string(out, a->value);
}

Rect geometry_box(const Node& element) { return effective_geometry(element).bbox(); }

void write_element_json(std::string& out, const Node& element) {
  write_element_json(out, element, geometry_box(element));
}

void write_element_json(std::string& out, const Node& element, const Rect& box) {
  static constexpr std::string_view kEntries[][2] = {
      {"id", "id"},
      {"fill", "fill"},
      {"stroke", "stroke"},
      {"transform", "transform"},
      {"style", "style"},
      {"text_anchor", "text-anchor"},
      {"font-family", "font-family"},
      {"font-weight", "font-weight"},
      {"font-size", "font-size"},
      {"stroke-width", "stroke-width"},
      {"rx", "rx"},
      {"ry", "ry"},
      {"cx", "cx"},
      {"cy", "cy"},
      {"x1", "x1"},
      {"y1", "y1"},
      {"x2", "x2"},
      {"y2", "y2"},
  };
  out += "{\"tag\":";
  write_json_string(out, localName(element.tag));
  out += ",\"attributes\":{";
  // One pass over the attributes (the first of each local name counts, as for Node::find),
  // then the entries in table order.
  constexpr std::size_t kCount = std::size(kEntries);
  const Attr* found[kCount] = {};
  for (const Attr& a : element.attrs) {
    const std::string_view local = localName(a.name);
    for (std::size_t i = 0; i < kCount; ++i) {
      if (local == kEntries[i][1]) {
        if (!found[i]) found[i] = &a;
        break;
      }
    }
  }
  bool first = true;
  for (std::size_t i = 0; i < kCount; ++i) {
    if (!found[i]) continue;
    if (!first) out += ',';
    first = false;
    write_json_string(out, kEntries[i][0]);
    out += ':';
    write_json_string(out, found[i]->value);
  }
  if (!box.empty()) {
    if (!first) out += ',';
    out += "\"boundingBox\":";
    write_rect_json(out, box);
  }
  out += "}}";
}

Rect element_frame(const Node& root, const Node& element, const Mat3& matrix,
                   const Rect* known_box) {
  bool done = true;
  Rect own = own_frame(root, element, matrix, done, known_box);
  if (done) return own;

  // A frame made of the content's frames: post-order over an explicit stack, each container
  // clipped by its own clip path once its children are united.
  struct Pending {
    const Node* node;
    Mat3 m;
    Rect acc;
    std::size_t next = 0;
  };
  std::vector<Pending> stack{{&element, matrix, Rect{}, 0}};
  Rect result;
  while (!stack.empty()) {
    Pending& top = stack.back();
    if (top.next < top.node->children.size()) {
      const Node& child = top.node->children[top.next++];
      if (!child.is_element() || is_non_rendering_kind(child.kind)) continue;
      const Mat3 cm = top.m.mul(local_transform(child));
      bool child_done = true;
      const Rect r = own_frame(root, child, cm, child_done);
      if (child_done) {
        top.acc.unite(r);
      } else {
        stack.push_back({&child, cm, Rect{}, 0});
      }
      continue;
    }
    Rect f = top.acc;
    if (!top.node->attr("clip-path").empty()) f = clip_visible_box(root, *top.node, top.m, f);
    stack.pop_back();
    if (stack.empty()) {
      result = f;
    } else {
      stack.back().acc.unite(f);
    }
  }
  return result;
}

Rect element_frame(const Node& root, const Node& element) {
  return element_frame(root, element, absolute_transform(root, element.nid));
}

}  // namespace svgscene

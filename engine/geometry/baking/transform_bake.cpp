#include "geometry/baking/transform_bake.h"

#include <cmath>
#include <string_view>
#include <unordered_set>

#include "geometry/baking/d_rewrite.h"
#include "scene/live_corners.h"
#include "scene/path_data.h"
#include "scene/scene.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string fmt(double v) { return js_number_to_string(v); }

// The id of a "clip-path" or "mask" reference: after the first "url(", blanks and one optional
// quote, a '#' and the id up to a quote, ')' or blank.
std::string_view live_ref_id(std::string_view v) {
  std::size_t p = v.find("url(");
  if (p == std::string_view::npos) return {};
  p += 4;
  while (p < v.size() && is_space(v[p])) ++p;
  if (p < v.size() && (v[p] == '"' || v[p] == '\'')) ++p;
  if (p >= v.size() || v[p] != '#') return {};
  const std::size_t start = ++p;
  while (p < v.size() && v[p] != '"' && v[p] != '\'' && v[p] != ')' && !is_space(v[p])) ++p;
  return v.substr(start, p - start);
}

// Every "id" value of the document, read once per question.
class IdSet {
 public:
  explicit IdSet(const Node& root) : root_(root) {}
  bool contains(std::string_view id) {
    if (!built_) build();
    return ids_.count(std::string(id)) != 0;
  }

 private:
  void build() {
    built_ = true;
    std::vector<const Node*> stack{&root_};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n->is_element()) {
        if (const Attr* a = n->find("id")) ids_.insert(a->value);
      }
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
  }
  const Node& root_;
  bool built_ = false;
  std::unordered_set<std::string> ids_;
};

bool element_holds_rule(const Node& n, IdSet& ids) {
  if (n.kind == ElementKind::g && !n.attr("data-fnwa-blendobj").empty()) return true;
  for (const char* name : {"clip-path", "mask"}) {
    const Attr* a = n.find(name);
    if (!a) continue;
    const std::string_view id = live_ref_id(a->value);
    if (!id.empty() && ids.contains(id)) return true;
  }
  return false;
}

// The value without a copy: path data runs to megabytes.
std::string_view attr_view(const Node& n, std::string_view name) {
  const Attr* a = n.find(name);
  return a ? std::string_view(a->value) : std::string_view();
}

bool has_value(const Node& n, std::string_view name) {
  const Attr* a = n.find(name);
  return a && a->has_value;
}

// Position attributes take the shifted default when absent (the element must move); sizes are
// left alone when absent. A shift by 0 writes a present value in canonical form.
void shift_position(Transaction& tx, const Node& n, const std::string& name, double delta) {
  if (has_value(n, name)) {
    tx.set_attr(n.nid, name, fmt(n.num(name, 0) + delta));
  } else if (delta != 0) {
    tx.set_attr(n.nid, name, fmt(delta));
  }
}

void shift_size(Transaction& tx, const Node& n, const std::string& name) {
  if (has_value(n, name)) tx.set_attr(n.nid, name, fmt(n.num(name, 0)));
}

// The numbers of a coordinate list ("10 20,30"); false when a piece is not a number.
bool read_number_list(std::string_view text, std::vector<double>& out) {
  std::size_t p = 0;
  while (true) {
    while (p < text.size() && (is_space(text[p]) || text[p] == ',')) ++p;
    if (p >= text.size()) return !out.empty();
    double v = 0;
    const std::size_t used = read_c_double(text.substr(p), v);
    if (used == 0) return false;
    p += used;
    if (p < text.size() && !is_space(text[p]) && text[p] != ',') return false;
    out.push_back(v);
  }
}

// "x" or "y" of text, tspan and use: a list moves number by number; anything else is read as
// its leading number.
void shift_list(Transaction& tx, const Node& n, const std::string& name, double delta,
                bool write_absent) {
  if (!has_value(n, name)) {
    if (write_absent && delta != 0) tx.set_attr(n.nid, name, fmt(delta));
    return;
  }
  std::vector<double> nums;
  if (read_number_list(n.find(name)->value, nums) && nums.size() > 1) {
    std::string v;
    for (double x : nums) {
      if (!v.empty()) v += ' ';
      v += fmt(x + delta);
    }
    tx.set_attr(n.nid, name, v);
    return;
  }
  tx.set_attr(n.nid, name, fmt(n.num(name, 0) + delta));
}

// The tspans below a text (through tspans only: a textPath and what it holds stay put).
void shift_tspans(Transaction& tx, const Node& text, double lx, double ly) {
  std::vector<const Node*> stack;
  auto push_children = [&](const Node& n) {
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) {
      if (it->is_element() && it->kind == ElementKind::tspan) stack.push_back(&*it);
    }
  };
  push_children(text);
  while (!stack.empty()) {
    const Node* t = stack.back();
    stack.pop_back();
    shift_list(tx, *t, "x", lx, false);
    shift_list(tx, *t, "y", ly, false);
    push_children(*t);
  }
}

// Maps every point of a polyline or polygon; false (nothing written) when it has none.
bool map_points(Transaction& tx, const Node& n, const Mat3& m) {
  const std::vector<Point> pts = parse_points(read_points_attr(n));
  if (pts.empty()) return false;
  std::string v;
  for (const Point& p : pts) {
    const Point q = m.apply(p);
    v += fmt(q.x) + "," + fmt(q.y) + " ";
  }
  tx.set_attr(n.nid, "points", v);
  return true;
}

// Live corners follow the bake: the source is rewritten (and the radii scaled by k when given),
// and the applied outline is returned; "" when the node has no usable model.
template <typename Rewrite>
std::string rebake_corners(Transaction& tx, const Node& n, Rewrite rewrite, double k) {
  const std::string src = n.attr(kCornerSrcAttr);
  const std::string list_text = n.attr(kCornersAttr);
  if (src.empty() || list_text.empty()) return {};
  std::vector<CornerSpec> list = corners_parse(list_text);
  if (list.empty()) return {};
  const std::string src2 = rewrite(src);
  if (src2.empty()) return {};
  if (std::isfinite(k) && k > 0 && k != 1) {
    for (CornerSpec& c : list) c.radius *= k;
    const std::string s = corners_serialize(list);
    if (s.empty()) return {};
    tx.set_attr(n.nid, kCornersAttr, s);
  }
  tx.set_attr(n.nid, kCornerSrcAttr, src2);
  return apply_corners(parse_path_d(src2), list).toDString();
}

template <typename Rewrite>
void rebake_effect(Transaction& tx, const Node& n, Rewrite rewrite, const Mat3& m) {
  const std::string src = n.attr("data-fnwa-effect-src");
  if (src.empty() || n.attr("data-fnwa-effect").empty()) return;
  const std::string src2 = rewrite(src);
  if (src2.empty()) return;
  EffectParams params = parse_effect_params(n.attr("data-fnwa-effect-params"));
  transform_effect_params(params, m);
  tx.set_attr(n.nid, "data-fnwa-effect-src", src2);
  tx.set_attr(n.nid, "data-fnwa-effect-params", serialize_effect_params(params));
}

double nan_to_zero(double v) { return std::isnan(v) ? 0.0 : v; }

bool finite(const Mat3& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.e) && std::isfinite(m.f);
}

// Bakes one element that is not a group; true when it was rewritten.
bool scale_leaf(Transaction& tx, const Node& n, const Mat3& m, double sx, double sy) {
  const std::uint64_t id = n.nid;
  switch (n.kind) {
    case ElementKind::path: {
      const auto rewrite = [&](std::string_view d) { return transform_d_string(d, m); };
      std::string d = rewrite(attr_view(n, "d"));
      if (d.empty()) return false;
      std::string c = rebake_corners(tx, n, rewrite, std::sqrt(std::fabs(sx * sy)));
      if (!c.empty()) d = std::move(c);
      rebake_effect(tx, n, rewrite, m);
      tx.set_attr(id, "d", d);
      return true;
    }
    case ElementKind::rect:
    case ElementKind::image: {
      const double x = n.num("x", 0), y = n.num("y", 0);
      const double w = n.num("width", 0), h = n.num("height", 0);
      const bool has_w = n.find("width") != nullptr, has_h = n.find("height") != nullptr;
      tx.set_attr(id, "x", fmt(m.a * x + m.c * y + m.e + std::min(nan_to_zero(m.a * w), 0.0)));
      tx.set_attr(id, "y", fmt(m.b * x + m.d * y + m.f + std::min(nan_to_zero(m.d * h), 0.0)));
      if (has_w) tx.set_attr(id, "width", fmt(std::fabs(m.a * w)));
      if (has_h) tx.set_attr(id, "height", fmt(std::fabs(m.d * h)));
      if (n.kind == ElementKind::rect) {
        const bool has_rx = n.find("rx") != nullptr, has_ry = n.find("ry") != nullptr;
        if (has_rx || has_ry) {
          const double rxv = has_rx ? n.num("rx", 0) : n.num("ry", 0);
          const double ryv = has_ry ? n.num("ry", 0) : n.num("rx", 0);
          const double nrx = std::fabs(m.a * rxv), nry = std::fabs(m.d * ryv);
          if (nrx != nry) {
            tx.set_attr(id, "rx", fmt(nrx));
            tx.set_attr(id, "ry", fmt(nry));
          } else {
            if (has_rx) tx.set_attr(id, "rx", fmt(nrx));
            if (has_ry) tx.set_attr(id, "ry", fmt(nry));
          }
        }
      }
      return true;
    }
    case ElementKind::circle:
    case ElementKind::ellipse: {
      const Point c = m.apply(Point{n.num("cx", 0), n.num("cy", 0)});
      tx.set_attr(id, "cx", fmt(c.x));
      tx.set_attr(id, "cy", fmt(c.y));
      if (n.kind == ElementKind::circle) {
        // The signed products are compared, so a mirrored axis can give the larger radius.
        const double r = n.num("r", 0);
        const double ra = r * m.a, rd = r * m.d;
        const double mr = (std::isnan(ra) || std::isnan(rd)) ? ra : std::min(rd, ra);
        if (mr != 0) tx.set_attr(id, "r", fmt(std::fabs(mr)));
      } else {
        if (n.find("rx")) tx.set_attr(id, "rx", fmt(std::fabs(m.a * n.num("rx", 0))));
        if (n.find("ry")) tx.set_attr(id, "ry", fmt(std::fabs(m.d * n.num("ry", 0))));
      }
      return true;
    }
    case ElementKind::line: {
      const Point p1 = m.apply(Point{n.num("x1", 0), n.num("y1", 0)});
      const Point p2 = m.apply(Point{n.num("x2", 0), n.num("y2", 0)});
      tx.set_attr(id, "x1", fmt(p1.x));
      tx.set_attr(id, "y1", fmt(p1.y));
      tx.set_attr(id, "x2", fmt(p2.x));
      tx.set_attr(id, "y2", fmt(p2.y));
      return true;
    }
    case ElementKind::polyline:
    case ElementKind::polygon:
      return map_points(tx, n, m);
    default:
      return false;
  }
}

bool translate_leaf(Transaction& tx, const Node& n, double lx, double ly) {
  const std::uint64_t id = n.nid;
  switch (n.kind) {
    case ElementKind::path: {
      const auto rewrite = [&](std::string_view d) { return translate_d_string(d, lx, ly); };
      std::string d = rewrite(attr_view(n, "d"));
      if (d.empty()) return false;
      std::string c = rebake_corners(tx, n, rewrite, 1.0);
      if (!c.empty()) d = std::move(c);
      rebake_effect(tx, n, rewrite, Mat3{1, 0, 0, 1, lx, ly});
      tx.set_attr(id, "d", d);
      return true;
    }
    case ElementKind::rect:
    case ElementKind::image:
      shift_position(tx, n, "x", lx);
      shift_position(tx, n, "y", ly);
      shift_size(tx, n, "width");
      shift_size(tx, n, "height");
      return true;
    case ElementKind::circle:
    case ElementKind::ellipse:
      shift_position(tx, n, "cx", lx);
      shift_position(tx, n, "cy", ly);
      if (n.kind == ElementKind::circle) {
        shift_size(tx, n, "r");
      } else {
        shift_size(tx, n, "rx");
        shift_size(tx, n, "ry");
      }
      return true;
    case ElementKind::line:
      shift_position(tx, n, "x1", lx);
      shift_position(tx, n, "y1", ly);
      shift_position(tx, n, "x2", lx);
      shift_position(tx, n, "y2", ly);
      return true;
    case ElementKind::polyline:
    case ElementKind::polygon:
      return map_points(tx, n, Mat3{1, 0, 0, 1, lx, ly});
    case ElementKind::text:
    case ElementKind::use:
    case ElementKind::tspan: {
      // A tspan without a position flows on from the text before it: writing one would pin it.
      const bool write_absent = n.kind != ElementKind::tspan;
      shift_list(tx, n, "x", lx, write_absent);
      shift_list(tx, n, "y", ly, write_absent);
      if (n.kind == ElementKind::text) shift_tspans(tx, n, lx, ly);
      return true;
    }
    default:
      return false;
  }
}

// The common walk: the node and, for groups, their element children in document order, with each
// node's absolute matrix carried down. `leaf` bakes one non-group element given its absolute
// matrix. A group whose subtree baked nothing goes to `live` after its children's entries.
template <typename Leaf>
BakeResult bake_walk(const Node& root, std::uint64_t nid, Leaf leaf) {
  BakeResult r;
  const Node* start = find_node_indexed(root, nid);
  if (!start || !start->is_element() || node_must_stay_live(root, *start)) {
    r.live.push_back(nid);
    return r;
  }
  // The rule held for no node of the subtree, so it holds for none of its children either.
  Mat3 base;
  const Node* parent = find_parent_indexed(root, nid);
  if (parent && parent != &root) base = absolute_transform(root, parent->nid);

  struct Frame {
    const Node* node;
    Mat3 abs;
    std::size_t next = 0;
    std::size_t baked_at_start = 0;
  };
  std::vector<Frame> stack;
  auto visit = [&](const Node& n, const Mat3& parent_abs) {
    const Mat3 abs = parent_abs.mul(local_transform(n));
    if (n.kind == ElementKind::g) {
      stack.push_back(Frame{&n, abs, 0, r.baked.size()});
      return;
    }
    if (leaf(n, abs)) {
      r.baked.push_back(n.nid);
    } else {
      r.live.push_back(n.nid);
    }
  };
  visit(*start, base);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.node->children.size()) {
      if (r.baked.size() == f.baked_at_start) r.live.push_back(f.node->nid);
      stack.pop_back();
      continue;
    }
    const Node& child = f.node->children[f.next++];
    if (!child.is_element()) continue;
    const Mat3 abs = f.abs;  // `f` may move when visit pushes
    visit(child, abs);
  }
  return r;
}

}  // namespace

bool is_single_number(std::string_view text) {
  std::vector<double> nums;
  return read_number_list(text, nums) && nums.size() == 1;
}

Point local_offset(const Mat3& m, const Point& offset) {
  const double det = m.a * m.d - m.b * m.c;
  if (!(std::fabs(det) >= 1e-12)) return offset;
  return Point{(m.d * offset.x - m.c * offset.y) / det, (-m.b * offset.x + m.a * offset.y) / det};
}

bool node_must_stay_live(const Node& root, const Node& node) {
  if (!node.is_element()) return false;
  IdSet ids(root);
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (element_holds_rule(*n, ids)) return true;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
      if (it->is_element()) stack.push_back(&*it);
    }
  }
  return false;
}

bool transform_must_stay_live(const Node& root, std::uint64_t nid) {
  const Node* n = find_node_indexed(root, nid);
  return n && n->is_element() && node_must_stay_live(root, *n);
}

const Node* parent_by_nid(const Node& node, std::uint64_t nid) {
  return find_parent_indexed(node, nid);
}

std::string read_d_attr(const Node& node) { return node.attr("d"); }
std::string read_points_attr(const Node& node) { return node.attr("points"); }

void prepend_translate(const Node& root, Transaction& tx, std::uint64_t nid, const Point& offset) {
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
  if (offset.x == 0 && offset.y == 0) return;
  const Node* node = find_node_indexed(root, nid);
  if (!node || !node->is_element()) return;
  Mat3 m;
  if (const Node* parent = parent_by_nid(root, nid); parent && parent != &root) {
    m = absolute_transform(root, parent->nid);
  }
  const Point l = local_offset(m, offset);
  if (!std::isfinite(l.x) || !std::isfinite(l.y)) return;
  std::string value = "translate(" + fmt(l.x) + "," + fmt(l.y) + ")";
  const std::string old = node->attr("transform");
  if (!old.empty()) value += " " + old;
  tx.set_attr(nid, "transform", value);
}

BakeResult bake_scale(const Node& root, Transaction& tx, std::uint64_t nid, double sx, double sy,
                      double ox, double oy) {
  const Mat3 m{sx, 0, 0, sy, ox - ox * sx, oy - oy * sy};
  if (!finite(m) || !std::isfinite(ox) || !std::isfinite(oy)) return BakeResult{{}, {nid}};
  return bake_walk(root, nid, [&](const Node& n, const Mat3& abs) {
    if (!abs.isIdentity() || n.find("transform")) return false;
    return scale_leaf(tx, n, m, sx, sy);
  });
}

BakeResult bake_translate(const Node& root, Transaction& tx, std::uint64_t nid,
                          const Point& offset) {
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return BakeResult{{}, {nid}};
  return bake_walk(root, nid, [&](const Node& n, const Mat3& abs) {
    const Point l = local_offset(abs, offset);
    if (!std::isfinite(l.x) || !std::isfinite(l.y)) return false;
    return translate_leaf(tx, n, l.x, l.y);
  });
}

}  // namespace svgscene

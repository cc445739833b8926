#include "geometry/path_ops/pathfinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <unordered_set>
#include <utility>

#include "geometry/corners/live_corner_edits.h"
#include "geometry/float_path.h"
#include "geometry/freehand/path_cleanup.h"
#include "geometry/path_boolean.h"
#include "geometry/path_ops.h"
#include "scene/effective_geometry.h"
#include "scene/id_allocator.h"
#include "scene/node_builders.h"
#include "scene/shapes.h"
#include "scene/style_decl.h"
#include "scene/transforms.h"

namespace svgscene {

namespace {

constexpr std::size_t kMaxGroupShapes = 4000;
constexpr std::size_t kMaxMembers = 4000;

constexpr const char* kKeptPaint[] = {"fill",           "fill-opacity",    "stroke",
                                      "stroke-width",   "stroke-opacity",  "stroke-dasharray",
                                      "stroke-linecap", "stroke-linejoin", "opacity"};

std::string_view local(const Node& n) { return localName(n.tag); }

bool is_svg_or_g(const Node& n) { return n.is_element() && (local(n) == "svg" || local(n) == "g"); }

// The attribute when non-empty, else the element's own style declaration.
std::string attr_or_style(const Node& n, std::string_view name) {
  std::string a = n.attr(name);
  if (!a.empty()) return a;
  for (const StyleDecl& d : parse_style_decls(n.attr("style"))) {
    if (d.name == name) return d.value;
  }
  return {};
}

bool skipped_kind(const Node& n) {
  const std::string_view l = local(n);
  return l == "defs" || l == "linearGradient" || l == "radialGradient" || l == "pattern" ||
         l == "clipPath" || l == "filter" || l == "meshgradient";
}

GroupShapeStyle laid_over(const GroupShapeStyle& s, const Node& n) {
  GroupShapeStyle out = s;
  auto over = [&](std::string& field, std::string_view name) {
    std::string v = attr_or_style(n, name);
    if (!v.empty()) field = std::move(v);
  };
  over(out.fill, "fill");
  over(out.stroke, "stroke");
  over(out.stroke_width, "stroke-width");
  over(out.stroke_linecap, "stroke-linecap");
  over(out.stroke_linejoin, "stroke-linejoin");
  over(out.fill_rule, "fill-rule");
  return out;
}

double leading_number(const std::string& s, double fallback) {
  if (s.empty()) return fallback;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  return end == s.c_str() ? fallback : v;
}

// A boolean operation whose failure is told apart from an empty answer.
bool checked_op(const PathData& a, bool eo_a, const PathData& b, bool eo_b, BoolOp op,
                PathData& out) {
  try {
    PathOp kop = PathOp::unite;
    if (op == BoolOp::subtract) kop = PathOp::difference;
    if (op == BoolOp::intersect) kop = PathOp::intersect;
    if (op == BoolOp::exclude) kop = PathOp::exclusive_or;
    const KernelResult r = path_op(to_float_path(a, eo_a), to_float_path(b, eo_b), kop);
    if (!r.ok()) return false;
    out = from_float_path(r.path);
    return true;
  } catch (...) {
    return false;
  }
}

Mat3 mapping_into(const Mat3& from, const Mat3& into_inverse) { return into_inverse.mul(from); }

bool invert(const Mat3& m, Mat3& out) {
  const std::optional<Mat3> inv = invert_transform(m);
  if (inv) out = *inv;
  return inv.has_value();
}

struct Operand {
  std::uint64_t nid = 0;
  PathData shape;
  bool even_odd = false;
};

struct Operands {
  std::vector<Operand> list;
  std::uint64_t source_group = 0;
};

std::string operand_paint_value(const Node& n, std::string_view name) {
  std::string v = attr_or_style(n, name);
  if (!v.empty()) return v;
  if (is_svg_or_g(n) && node_geometry(n).segs.empty()) {
    if (const Node* d = first_geometry_node(n)) return attr_or_style(*d, name);
  }
  return {};
}

std::vector<std::pair<std::string, std::string>> kept_paint(const Node& n) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* name : kKeptPaint) {
    std::string v = operand_paint_value(n, name);
    if (!v.empty()) out.emplace_back(name, std::move(v));
  }
  return out;
}

bool has_diffusion(const Node& n) {
  return n.is_element() &&
         (!n.attr("data-fnwa-diffuse").empty() || !n.attr("data-fnwa-diffuse-stroke").empty());
}

void copy_diffusion_attrs(const Node& src, std::vector<std::pair<std::string, std::string>>& out,
                          bool with_stroke) {
  const std::string fill = src.attr("data-fnwa-diffuse");
  if (!fill.empty()) out.emplace_back("data-fnwa-diffuse", fill);
  if (!with_stroke) return;
  const std::string stroke = src.attr("data-fnwa-diffuse-stroke");
  if (!stroke.empty()) out.emplace_back("data-fnwa-diffuse-stroke", stroke);
}

// The operands in painting order with their shapes in their own space; nothing when the call
// must refuse.
std::optional<Operands> collect_operands(const Scene& scene, std::vector<std::uint64_t> nids) {
  Operands ops;
  const Node& root = scene.root();
  if (nids.size() == 1) {
    if (const Node* n = scene.find(nids.front())) {
      const std::vector<const Node*> members = pathfinder_group_members(*n);
      if (members.size() >= 2) {
        ops.source_group = n->nid;
        nids.clear();
        for (const Node* m : members) nids.push_back(m->nid);
      }
    }
  }
  if (nids.size() < 2) return std::nullopt;
  const std::unordered_set<std::uint64_t> wanted(nids.begin(), nids.end());
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && wanted.count(n->nid)) ops.list.push_back({n->nid, {}, false});
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  if (ops.list.size() < 2) return std::nullopt;
  for (Operand& op : ops.list) {
    const Node* n = scene.find(op.nid);
    if (!n) return std::nullopt;
    op.shape = effective_geometry(*n);
    bool flattened = false;
    if (op.shape.segs.empty() && is_svg_or_g(*n)) {
      std::vector<PathData> shapes;
      std::vector<bool> flags;
      collect_group_shapes(*n, Mat3{}, laid_over(GroupShapeStyle{}, *n), shapes, flags);
      if (!union_all(shapes, flags, op.shape)) return std::nullopt;
      flattened = !op.shape.segs.empty();
    }
    if (op.shape.segs.empty()) return std::nullopt;
    op.even_odd = !flattened && attr_or_style(*n, "fill-rule") == "evenodd";
  }
  return ops;
}

// Removes the operands (and a source group left without element children) in one step.
bool remove_operands(Scene& scene, const std::string& label, const Operands& ops) {
  if (ops.list.empty()) return false;
  Transaction tx = scene.begin(label, false);
  for (const Operand& op : ops.list) tx.remove(op.nid);
  if (ops.source_group) {
    if (const Node* g = scene.find(ops.source_group)) {
      bool has_element = false;
      for (const Node& c : g->children) has_element = has_element || c.is_element();
      if (!has_element) tx.remove(ops.source_group);
    }
  }
  tx.set_selection({});
  if (tx.set.empty()) {
    scene.rollback(tx);
    return false;
  }
  scene.commit(tx);
  return true;
}

PathfinderResult emptied(Scene& scene, const std::string& label, const Operands& ops) {
  PathfinderResult r;
  r.emptied = remove_operands(scene, label, ops);
  r.ok = r.emptied;
  return r;
}

bool significant(const PathData& p, double floor) { return path_area_at_least(p, floor); }

bool boxes_meet(const Rect& a, const Rect& b) {
  return !a.empty() && !b.empty() && a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

}  // namespace

void collect_group_shapes(const Node& group, const Mat3& m, const GroupShapeStyle& style,
                          std::vector<PathData>& shapes, std::vector<bool>& even_odd) {
  struct Frame {
    const Node* parent;
    std::size_t next;
    Mat3 m;
    GroupShapeStyle style;
  };
  std::vector<Frame> stack{{&group, 0, m, style}};
  while (!stack.empty() && shapes.size() < kMaxGroupShapes) {
    Frame& f = stack.back();
    if (f.next >= f.parent->children.size()) {
      stack.pop_back();
      continue;
    }
    const Node& c = f.parent->children[f.next++];
    if (!c.is_element() || attr_or_style(c, "display") == "none" || skipped_kind(c)) continue;
    const Mat3 cm = f.m.mul(local_transform(c));
    GroupShapeStyle cs = laid_over(f.style, c);
    PathData geometry = node_geometry(c);
    if (geometry.segs.empty()) {
      if (is_svg_or_g(c)) stack.push_back({&c, 0, cm, std::move(cs)});
      continue;
    }
    PathData area;
    bool area_eo = false;
    bool has_area = false;
    if (cs.fill != "none") {
      area = geometry;
      area_eo = cs.fill_rule == "evenodd";
      has_area = true;
    }
    const double width = leading_number(cs.stroke_width, 1);
    if (!cs.stroke.empty() && cs.stroke != "none" && width > 0) {
      const PathData outline =
          stroke_outline(geometry, width, cs.stroke_linecap.empty() ? "butt" : cs.stroke_linecap,
                         cs.stroke_linejoin.empty() ? "miter" : cs.stroke_linejoin, 4);
      if (!outline.segs.empty()) {
        if (has_area) {
          area = bool_op(area, outline, BoolOp::unite, area_eo, false);
        } else {
          area = outline;
          has_area = true;
        }
        area_eo = false;
      }
    }
    if (!has_area || area.segs.empty()) continue;
    area.applyTransform(cm);
    shapes.push_back(std::move(area));
    even_odd.push_back(area_eo);
  }
}

const Node* first_geometry_node(const Node& node) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element()) continue;
    if (!node_geometry(*n).segs.empty()) return n;
    if (!is_svg_or_g(*n)) continue;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

bool path_area_at_least(const PathData& path, double threshold) {
  if (path.segs.empty()) return false;
  double total = 0;
  for (const Polyline& line : path.flatten(0.25)) {
    if (line.size() < 3) continue;
    double sum = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const Point& p = line[i];
      const Point& q = line[(i + 1) % line.size()];
      sum += p.x * q.y - q.x * p.y;
    }
    total += std::fabs(sum) / 2;
  }
  return total >= threshold;
}

bool has_drawable(const Node& node) {
  if (!node.is_element()) return false;
  if (!node_geometry(node).segs.empty()) return true;
  if (!is_svg_or_g(node)) return false;
  std::vector<const Node*> stack;
  for (const Node& c : node.children) stack.push_back(&c);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element()) continue;
    if (!node_geometry(*n).segs.empty()) return true;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return false;
}

std::vector<const Node*> pathfinder_group_members(const Node& node) {
  std::vector<const Node*> out;
  if (!is_svg_or_g(node)) return out;
  if (!attr_or_style(node, "clip-path").empty() || !attr_or_style(node, "mask").empty()) return out;
  for (const Node& c : node.children) {
    if (out.size() >= kMaxMembers) break;
    if (c.is_element() && attr_or_style(c, "display") != "none" && has_drawable(c)) {
      out.push_back(&c);
    }
  }
  return out;
}

bool union_all(const std::vector<PathData>& paths, const std::vector<bool>& even_odd,
               PathData& out) {
  out = PathData{};
  if (paths.empty()) return true;
  std::vector<PathData> level = paths;
  std::vector<bool> flags(paths.size(), false);
  for (std::size_t i = 0; i < paths.size() && i < even_odd.size(); ++i) flags[i] = even_odd[i];
  while (level.size() > 1) {
    std::vector<PathData> next;
    std::vector<bool> next_flags;
    for (std::size_t i = 0; i + 1 < level.size(); i += 2) {
      PathData u;
      if (!checked_op(level[i], flags[i], level[i + 1], flags[i + 1], BoolOp::unite, u)) {
        return false;
      }
      next.push_back(std::move(u));
      next_flags.push_back(false);
    }
    if (level.size() % 2 == 1) {
      next.push_back(std::move(level.back()));
      next_flags.push_back(flags.back());
    }
    level = std::move(next);
    flags = std::move(next_flags);
  }
  out = std::move(level.front());
  return true;
}

std::string pathfinder_label(std::string_view op) {
  static const std::pair<std::string_view, const char*> kLabels[] = {
      {"unite", "Unite"},
      {"subtract", "Minus Front"},
      {"intersect", "Intersect"},
      {"exclude", "Exclude"},
      {"subtract_back", "Minus Back"},
      {"divide", "Divide"},
      {"crop", "Crop"},
      {"trim", "Trim"},
      {"merge", "Merge"}};
  for (const auto& [word, label] : kLabels) {
    if (word == op) return label;
  }
  return {};
}

PathfinderResult pathfinder_combine(Scene& scene, const std::vector<std::uint64_t>& nids,
                                    std::string_view op) {
  PathfinderResult result;
  BoolOp bop;
  if (op == "unite") {
    bop = BoolOp::unite;
  } else if (op == "subtract" || op == "subtract_back") {
    bop = BoolOp::subtract;
  } else if (op == "intersect") {
    bop = BoolOp::intersect;
  } else if (op == "exclude") {
    bop = BoolOp::exclude;
  } else {
    return result;
  }
  const std::string label = pathfinder_label(op);
  std::optional<Operands> ops = collect_operands(scene, nids);
  if (!ops) return result;
  const Node& root = scene.root();
  const std::uint64_t keeper = op == "subtract" ? ops->list.front().nid : ops->list.back().nid;
  Mat3 k_inv;
  if (!invert(absolute_transform(root, keeper), k_inv)) return result;
  std::vector<PathData> shapes;
  std::vector<bool> flags;
  for (Operand& o : ops->list) {
    PathData s = o.shape;
    s.applyTransform(mapping_into(absolute_transform(root, o.nid), k_inv));
    shapes.push_back(std::move(s));
    flags.push_back(o.even_odd);
  }
  if (op == "subtract_back") {
    std::reverse(shapes.begin(), shapes.end());
    std::reverse(flags.begin(), flags.end());
  }
  PathData combined;
  if (op == "unite" && shapes.size() >= 3) {
    if (!union_all(shapes, flags, combined)) return result;
  } else {
    if (!checked_op(shapes[0], flags[0], shapes[1], flags[1], bop, combined)) return result;
    for (std::size_t i = 2; i < shapes.size(); ++i) {
      PathData next;
      if (!checked_op(combined, false, shapes[i], flags[i], bop, next)) return result;
      combined = std::move(next);
    }
  }
  const std::string d = clean_path_d(combined.toDString(), 0.1);
  if (d.empty()) return emptied(scene, label, *ops);

  IdAllocator ids(root);
  Transaction tx = scene.begin(label, false);
  const Node* k = scene.find(keeper);
  if (!k) {
    scene.rollback(tx);
    return result;
  }
  std::optional<Node> diffusion;
  if (has_diffusion(*k)) diffusion = *k;
  std::uint64_t made = 0;
  if (local(*k) == "path") {
    tx.set_attr(keeper, "d", d);
    tx.set_attr(keeper, "fill-rule", std::string("evenodd"));
    tx_bake_corners(tx, scene, keeper);
    made = keeper;
  } else {
    std::uint64_t parent = 0;
    std::size_t index = 0;
    const Node* p = find_parent_indexed(scene.root(), keeper);
    bool found = false;
    if (p) {
      for (std::size_t i = 0; i < p->children.size(); ++i) {
        if (p->children[i].nid == keeper) {
          parent = p->nid;
          index = i;
          found = true;
          break;
        }
      }
    }
    if (!found) {
      scene.rollback(tx);
      return result;
    }
    std::vector<std::pair<std::string, std::string>> attrs = kept_paint(*k);
    const std::string transform = k->attr("transform");
    if (!transform.empty()) attrs.emplace_back("transform", transform);
    attrs.emplace_back("id", ids.next());
    attrs.emplace_back("d", d);
    attrs.emplace_back("fill-rule", "evenodd");
    attrs.emplace_back("style", "pointer-events:inherit");
    copy_diffusion_attrs(*k, attrs, true);
    tx.remove(keeper);
    made = tx.insert(parent, index, make_empty_element("path", attrs));
  }
  if (made && diffusion) tx.derive_geometry(made, *diffusion);
  for (const Operand& o : ops->list) {
    if (o.nid != keeper) tx.remove(o.nid);
  }
  tx.set_selection(made ? std::vector<std::uint64_t>{made} : std::vector<std::uint64_t>{});
  if (tx.set.empty()) {
    scene.rollback(tx);
    return result;
  }
  scene.commit(tx);
  result.ok = true;
  if (made) result.nids.push_back(made);
  return result;
}

bool divide_pieces(const std::vector<PathData>& shapes, const std::vector<bool>& even_odd,
                   std::vector<std::vector<PathData>>& pieces, std::size_t max_fragments) {
  struct Fragment {
    PathData path;
    bool even_odd = false;
    Rect box;
    bool pristine = false;
  };
  const std::size_t n = shapes.size();
  if (n < 2 || even_odd.size() < n) return false;
  std::vector<Rect> boxes;
  Rect total;
  for (const PathData& s : shapes) {
    boxes.push_back(s.bbox());
    if (!boxes.back().empty()) {
      total.add(boxes.back().x0, boxes.back().y0);
      total.add(boxes.back().x1, boxes.back().y1);
    }
  }
  const double w = total.empty() ? 0 : total.x1 - total.x0;
  const double h = total.empty() ? 0 : total.y1 - total.y0;
  const double floor = std::max(w * h * 1e-8, 1e-6);
  std::vector<std::vector<Fragment>> lists(n);
  lists[0].push_back({shapes[0], even_odd[0], boxes[0], true});
  PathData running = shapes[0];
  bool running_eo = even_odd[0];
  for (std::size_t k = 1; k < n; ++k) {
    std::vector<Fragment> mine;
    PathData d;
    if (!checked_op(shapes[k], even_odd[k], running, running_eo, BoolOp::subtract, d)) {
      return false;
    }
    if (significant(d, floor)) mine.push_back({d, true, d.bbox(), false});
    for (std::size_t g = 0; g < k; ++g) {
      std::vector<Fragment> kept;
      for (Fragment& f : lists[g]) {
        if (!f.pristine && !boxes_meet(f.box, boxes[k])) {
          kept.push_back(std::move(f));
          continue;
        }
        PathData out;
        PathData in;
        if (!checked_op(f.path, f.even_odd, shapes[k], even_odd[k], BoolOp::subtract, out) ||
            !checked_op(f.path, f.even_odd, shapes[k], even_odd[k], BoolOp::intersect, in)) {
          return false;
        }
        if (significant(out, floor)) kept.push_back({out, true, out.bbox(), false});
        if (significant(in, floor)) mine.push_back({in, true, in.bbox(), false});
      }
      lists[g] = std::move(kept);
    }
    lists[k] = std::move(mine);
    std::size_t count = 0;
    for (const auto& l : lists) count += l.size();
    if (count > max_fragments) return false;
    if (k + 1 < n) {
      PathData u;
      if (!checked_op(running, running_eo, shapes[k], even_odd[k], BoolOp::unite, u)) {
        return false;
      }
      running = std::move(u);
      running_eo = true;
    }
  }
  pieces.assign(n, {});
  for (std::size_t i = 0; i < n; ++i) {
    for (Fragment& f : lists[i]) pieces[i].push_back(std::move(f.path));
  }
  return true;
}

PathfinderResult pathfinder_split(Scene& scene, const std::vector<std::uint64_t>& nids,
                                  std::string_view op) {
  PathfinderResult result;
  if (op != "divide" && op != "crop" && op != "trim" && op != "merge") return result;
  const std::string label = pathfinder_label(op);
  std::optional<Operands> ops = collect_operands(scene, nids);
  if (!ops) return result;
  const Node& root = scene.root();
  const std::size_t n = ops->list.size();
  std::vector<PathData> shapes;
  std::vector<bool> flags;
  std::vector<std::vector<std::pair<std::string, std::string>>> paints;
  std::vector<std::optional<Node>> diffusion;
  for (Operand& o : ops->list) {
    PathData s = o.shape;
    s.applyTransform(absolute_transform(root, o.nid));
    shapes.push_back(std::move(s));
    flags.push_back(o.even_odd);
    const Node* node = scene.find(o.nid);
    paints.push_back(node ? kept_paint(*node) : std::vector<std::pair<std::string, std::string>>{});
    diffusion.push_back(node && has_diffusion(*node) ? std::optional<Node>(*node) : std::nullopt);
  }
  struct Piece {
    std::size_t owner;
    PathData path;
    bool drops_stroke;
  };
  std::vector<Piece> pieces;
  if (op == "crop") {
    for (std::size_t i = 0; i + 1 < n; ++i) {
      PathData p;
      if (!checked_op(shapes[i], flags[i], shapes[n - 1], flags[n - 1], BoolOp::intersect, p)) {
        return result;
      }
      if (!p.segs.empty()) pieces.push_back({i, std::move(p), false});
    }
  } else if (op == "divide") {
    std::vector<std::vector<PathData>> frags;
    if (!divide_pieces(shapes, flags, frags)) return result;
    for (std::size_t i = 0; i < n; ++i) {
      for (PathData& f : frags[i]) {
        if (!f.segs.empty()) pieces.push_back({i, std::move(f), false});
      }
    }
  } else {
    for (std::size_t s = 0; s < n; ++s) {
      PathData above;
      bool above_eo = false;
      if (s + 2 == n) {
        above = shapes[s + 1];
        above_eo = flags[s + 1];
      } else if (s + 2 < n) {
        if (!checked_op(shapes[s + 1], flags[s + 1], shapes[s + 2], flags[s + 2], BoolOp::unite,
                        above)) {
          return result;
        }
        for (std::size_t j = s + 3; j < n; ++j) {
          PathData u;
          if (!checked_op(above, false, shapes[j], flags[j], BoolOp::unite, u)) return result;
          above = std::move(u);
        }
      }
      PathData piece = shapes[s];
      if (s + 1 < n && !above.segs.empty()) {
        if (!checked_op(shapes[s], flags[s], above, above_eo, BoolOp::subtract, piece)) {
          return result;
        }
      }
      if (!piece.segs.empty()) pieces.push_back({s, std::move(piece), true});
    }
    if (op == "merge") {
      struct Group {
        std::size_t owner;
        std::string key;
        PathData path;
      };
      std::vector<Group> groups;
      for (Piece& p : pieces) {
        const Node* owner = scene.find(ops->list[p.owner].nid);
        const std::string key = owner ? operand_paint_value(*owner, "fill") : std::string();
        Group* g = nullptr;
        for (Group& existing : groups) {
          if (existing.key == key) g = &existing;
        }
        if (!g) {
          groups.push_back({p.owner, key, std::move(p.path)});
          continue;
        }
        PathData u;
        if (!checked_op(g->path, false, p.path, false, BoolOp::unite, u)) return result;
        g->path = std::move(u);
      }
      pieces.clear();
      for (Group& g : groups) {
        if (!g.path.segs.empty()) pieces.push_back({g.owner, std::move(g.path), true});
      }
    }
  }
  if (pieces.empty()) return emptied(scene, label, *ops);

  IdAllocator ids(root);
  Transaction tx = scene.begin(label, false);
  std::vector<std::uint64_t> made;
  bool all_empty = true;
  for (Piece& p : pieces) {
    const std::uint64_t owner = ops->list[p.owner].nid;
    const Node* parent = find_parent_indexed(scene.root(), owner);
    if (!parent) continue;
    std::size_t index = parent->children.size();
    for (std::size_t i = 0; i < parent->children.size(); ++i) {
      if (parent->children[i].nid == owner) index = i;
    }
    if (index == parent->children.size()) continue;
    Mat3 inv;
    if (invert(absolute_transform(scene.root(), parent->nid), inv)) p.path.applyTransform(inv);
    const std::string d = clean_path_d(p.path.toDString(), 0.1);
    if (d.empty()) continue;
    all_empty = false;
    std::vector<std::pair<std::string, std::string>> attrs;
    for (const auto& kv : paints[p.owner]) {
      if (p.drops_stroke && (kv.first == "stroke" || kv.first == "stroke-width")) continue;
      attrs.push_back(kv);
    }
    attrs.emplace_back("id", ids.next());
    attrs.emplace_back("d", d);
    attrs.emplace_back("fill-rule", "evenodd");
    attrs.emplace_back("style", "pointer-events:inherit");
    if (diffusion[p.owner]) copy_diffusion_attrs(*diffusion[p.owner], attrs, !p.drops_stroke);
    const std::uint64_t nid = tx.insert(parent->nid, index, make_empty_element("path", attrs));
    if (!nid) continue;
    made.push_back(nid);
    if (diffusion[p.owner]) tx.derive_geometry(nid, *diffusion[p.owner]);
  }
  if (made.empty()) {
    scene.rollback(tx);
    return all_empty ? emptied(scene, label, *ops) : result;
  }
  for (const Operand& o : ops->list) tx.remove(o.nid);
  tx.set_selection(made);
  scene.commit(tx);
  result.ok = true;
  result.nids = std::move(made);
  return result;
}

PathfinderOperandCount pathfinder_operand_count(const Scene& scene) {
  PathfinderOperandCount count;
  std::vector<const Node*> candidates;
  for (std::uint64_t nid : scene.selection) {
    const Node* n = scene.find(nid);
    if (n && n->is_element() && !n->attr("data-fnwa-nid").empty()) candidates.push_back(n);
  }
  if (candidates.size() == 1) {
    const std::vector<const Node*> members = pathfinder_group_members(*candidates.front());
    if (members.size() >= 2) {
      count.total = count.boolable = members.size();
      count.expanded = true;
      return count;
    }
  }
  count.total = candidates.size();
  for (const Node* n : candidates) count.boolable += has_drawable(*n) ? 1 : 0;
  return count;
}

}  // namespace svgscene

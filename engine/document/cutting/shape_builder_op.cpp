// The shape builder as a document edit: the merged shape, the region cut out of the operands.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "document/bounds.h"
#include "document/cutting/cut_pieces.h"
#include "document/cutting/cutting_ops.h"
#include "geometry/corners/live_corner_edits.h"
#include "geometry/freehand/path_cleanup.h"
#include "geometry/path_ops/convert.h"
#include "geometry/path_ops/eraser.h"
#include "geometry/path_ops/region_cut.h"
#include "geometry/shape_builder/operands.h"
#include "scene/effective_geometry.h"
#include "scene/id_allocator.h"
#include "scene/node_builders.h"
#include "scene/shape_nodes.h"
#include "scene/transforms.h"

namespace svgscene {

namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

double det(const Mat3& m) { return m.a * m.d - m.b * m.c; }

// What an element declares itself, its inline style first; "inherit" counts as nothing.
std::string declared(const Node& n, std::string_view name) {
  if (!n.is_element()) return {};
  std::string v = inline_style_value(n, name);
  if (v.empty()) {
    v = n.attr(name);
    const auto b = v.find_first_not_of(" \t\n\r");
    const auto e = v.find_last_not_of(" \t\n\r");
    v = b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
  }
  return v == "inherit" ? std::string() : v;
}

bool blank_text(std::string_view t) {
  return t.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

// The elements from a text's children down to its first visible character, outermost first.
std::vector<const Node*> first_glyph_chain(const Node& text) {
  struct Item {
    const Node* node;
    std::size_t depth;
  };
  std::vector<const Node*> chain;
  std::vector<Item> stack;
  for (auto it = text.children.rbegin(); it != text.children.rend(); ++it)
    stack.push_back({&*it, 0});
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    chain.resize(item.depth);
    const Node& n = *item.node;
    if (n.type == NodeType::Text) {
      if (!blank_text(n.text)) return chain;
      continue;
    }
    if (!n.is_element()) continue;
    const std::string_view tag = localName(n.tag);
    if (tag == "title" || tag == "desc" || tag == "metadata") continue;
    chain.push_back(&n);
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) {
      stack.push_back({&*it, item.depth + 1});
    }
  }
  return {};
}

std::string paint_value(const Scene& scene, const Node& f, std::string_view prop) {
  if (localName(f.tag) == "text") {
    const std::vector<const Node*> chain = first_glyph_chain(f);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      std::string v = declared(**it, prop);
      if (!v.empty()) return v;
    }
  }
  std::string v = declared(f, prop);
  if (!v.empty()) return v;
  for (const Node* p = scene.parent_of(f.nid); p != nullptr; p = scene.parent_of(p->nid)) {
    v = declared(*p, prop);
    if (!v.empty()) return v;
  }
  return {};
}

bool has_diffusion(const Node& n) {
  return !n.attr("data-fnwa-diffuse").empty() || !n.attr("data-fnwa-diffuse-stroke").empty();
}

std::string matrix_text(const Mat3& m) {
  std::array<double, 6> v{m.a, m.b, m.c, m.d, m.e, m.f};
  std::string out = "matrix(";
  char buf[40];
  for (std::size_t i = 0; i < v.size(); ++i) {
    const double x = std::fabs(v[i]) < 1e-12 ? 0.0 : v[i];
    std::snprintf(buf, sizeof buf, "%.12g", x);
    out += buf;
    out += i + 1 < v.size() ? "," : ")";
  }
  return out;
}

}  // namespace

CutOpResult shape_builder_apply(Scene& scene, std::string_view region,
                                const std::vector<std::uint64_t>& sources, bool remove,
                                std::uint64_t paint_from, const ShapePaint& paint,
                                const std::string& label) {
  if (region.empty() || sources.empty()) return {};
  const PathData g = parse_path_d(region);
  const Rect gb = g.bbox();
  if (g.segs.empty() || gb.empty()) return {};
  const Node& root = scene.root();
  const std::unordered_set<std::uint64_t> wanted(sources.begin(), sources.end());
  std::vector<std::uint64_t> ops;
  {
    std::vector<const Node*> stack{&root};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n->is_element() && n->nid != 0 && wanted.count(n->nid) != 0) ops.push_back(n->nid);
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
  }
  if (ops.empty()) return {};
  IdAllocator ids(root);
  Transaction tx = scene.begin(label);
  std::vector<std::uint64_t> created;
  std::uint64_t merged = 0;
  auto fail = [&]() {
    scene.rollback(tx);
    return CutOpResult{};
  };
  if (!remove) {
    std::uint64_t anchor = ops.back();
    for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
      const Node* n = scene.find(*it);
      if (n != nullptr && !is_open_operand(*n)) {
        anchor = *it;
        break;
      }
    }
    const Node* a = scene.find(anchor);
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (a == nullptr || !parent_and_index(scene, *a, parent, index)) return fail();
    const Mat3 pt = absolute_transform(root, parent);
    if (std::fabs(det(pt)) < 1e-12) return fail();
    const std::optional<Mat3> pinv = invert_transform(pt);
    if (!pinv) return fail();
    PathData local = g;
    local.applyTransform(*pinv);
    const std::string m = clean_path_d(local.toDString(), 0.1);
    if (m.empty()) return fail();
    Attrs attrs{{"id", ids.next()}};
    std::optional<Node> rebased;
    const Node* f = paint_from == 0 ? nullptr : scene.find(paint_from);
    if (f != nullptr) {
      static constexpr std::array<const char*, 8> kProps = {
          "fill",         "fill-opacity",     "stroke",         "stroke-opacity",
          "stroke-width", "stroke-dasharray", "stroke-linecap", "stroke-linejoin"};
      for (const char* p : kProps) {
        std::string v = paint_value(scene, *f, p);
        if (v.empty() && std::string_view(p) == "fill") v = "#000000";
        if (!v.empty()) attrs.emplace_back(p, std::move(v));
      }
      std::string op = declared(*f, "opacity");
      if (!op.empty()) attrs.emplace_back("opacity", std::move(op));
      if (has_diffusion(*f)) {
        for (const char* k : {"data-fnwa-diffuse", "data-fnwa-diffuse-stroke"}) {
          std::string v = f->attr(k);
          if (!v.empty()) attrs.emplace_back(k, std::move(v));
        }
        rebased = *f;
        const Node* fp = scene.parent_of(f->nid);
        if (fp == nullptr || fp->nid != parent) {
          node_set_attrs(*rebased,
                         {{"transform", matrix_text(pinv->mul(absolute_transform(root, f->nid)))}});
        }
      }
    } else {
      ShapePaint p = paint;
      if (is_no_paint(p.fill) && is_no_paint(p.stroke)) {
        const std::string s = attr_or_style(*a, "stroke");
        if (!is_no_paint(s)) {
          p.stroke = s;
          const std::string w = attr_or_style(*a, "stroke-width");
          if (!w.empty()) p.width = w;
        }
      }
      for (auto& kv : new_shape_style_attrs(p, true)) attrs.push_back(std::move(kv));
    }
    attrs.emplace_back("d", m);
    attrs.emplace_back("fill-rule", "evenodd");
    attrs.emplace_back("style", "pointer-events:inherit");
    merged = tx.insert(parent, index + 1, make_empty_element("path", attrs));
    if (merged != 0) {
      created.push_back(merged);
      if (rebased) tx.derive_geometry(merged, std::move(*rebased));
    }
  }
  double t = std::hypot(gb.x1 - gb.x0, gb.y1 - gb.y0) * 0.0003;
  t = t < 0.0001 ? 0.0001 : std::min(t, 0.15);
  std::vector<std::uint64_t> kept;
  for (std::uint64_t n : ops) {
    const Node* s = scene.find(n);
    if (s == nullptr) continue;
    const Rect b = absolute_bbox(root, n);
    const bool open = is_open_operand(*s);
    if (b.x1 < gb.x0 || b.y1 < gb.y0 || gb.x1 < b.x0 || gb.y1 < b.y0 || (b.empty() && !open)) {
      kept.push_back(n);
      continue;
    }
    const PathData e = effective_geometry(*s);
    if (e.segs.empty()) {
      kept.push_back(n);
      continue;
    }
    const Mat3 tm = absolute_transform(root, n);
    const std::optional<Mat3> inv =
        std::fabs(det(tm)) < 1e-12 ? std::nullopt : invert_transform(tm);
    if (!inv) {
      kept.push_back(n);
      continue;
    }
    PathData l = g;
    l.applyTransform(*inv);
    if (open) {
      const double dv = std::fabs(det(*inv));
      const double sr = std::sqrt(dv);
      const double s_scale = dv == 0 || !std::isfinite(sr) ? 1.0 : sr;
      const CutResult c = cut_open_by_region(e, l, t * s_scale);
      if (c.status == kEraseUntouched) {
        kept.push_back(n);
        continue;
      }
      const std::vector<std::string> pieces = c.status == kEraseGone
                                                  ? std::vector<std::string>{}
                                                  : cut_result_pieces(e, c.pieces, true);
      if (pieces.empty()) {
        tx.remove(n);
        continue;
      }
      WriteBackOptions opts;
      opts.builder = PieceBuilder::full;
      const bool is_path = localName(s->tag) == "path";
      const WriteBackResult w = write_back_pieces(scene, tx, ids, n, pieces, opts, created);
      if (is_path || !w.removed) kept.push_back(n);
      kept.insert(kept.end(), w.inserted.begin(), w.inserted.end());
      continue;
    }
    const EraseResult c = erase_filled(e, l, attr_or_style(*s, "fill-rule") == "evenodd", 0);
    if (c.status == kEraseUntouched) {
      kept.push_back(n);
      continue;
    }
    const std::string d = c.status == kEraseGone ? std::string() : c.path.toDString();
    if (d.empty()) {
      tx.remove(n);
      continue;
    }
    std::optional<Node> before;
    if (has_diffusion(*s)) before = *s;
    if (localName(s->tag) == "path") {
      tx.set_attr(n, "d", d);
      tx.set_attr(n, "fill-rule", std::string("evenodd"));
      tx_bake_corners(tx, scene, n);
      kept.push_back(n);
      if (before) tx.derive_geometry(n, std::move(*before));
      continue;
    }
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!parent_and_index(scene, *s, parent, index)) {
      kept.push_back(n);
      continue;
    }
    Attrs attrs;
    static constexpr std::array<const char*, 9> kPaint = {
        "fill",           "fill-opacity",    "stroke",
        "stroke-width",   "stroke-opacity",  "stroke-dasharray",
        "stroke-linecap", "stroke-linejoin", "opacity"};
    for (const char* p : kPaint) {
      std::string v = attr_or_style(*s, p);
      if (!v.empty()) attrs.emplace_back(p, std::move(v));
    }
    if (std::string tf = s->attr("transform"); !tf.empty()) attrs.emplace_back("transform", tf);
    attrs.emplace_back("id", ids.next());
    attrs.emplace_back("d", d);
    attrs.emplace_back("fill-rule", "evenodd");
    attrs.emplace_back("style", "pointer-events:inherit");
    for (const char* k : {"data-fnwa-diffuse", "data-fnwa-diffuse-stroke"}) {
      std::string v = s->attr(k);
      if (!v.empty()) attrs.emplace_back(k, std::move(v));
    }
    tx.remove(n);
    const std::uint64_t id = tx.insert(parent, index, make_empty_element("path", attrs));
    if (id != 0) {
      created.push_back(id);
      kept.push_back(id);
      if (before) tx.derive_geometry(id, std::move(*before));
    }
  }
  std::vector<std::uint64_t> selection;
  if (merged != 0) selection.push_back(merged);
  selection.insert(selection.end(), kept.begin(), kept.end());
  if (tx.set.empty()) return fail();
  tx.set_selection(selection);
  scene.commit(tx);
  CutOpResult res;
  res.changed = true;
  res.created = std::move(created);
  res.selection = std::move(selection);
  return res;
}

}  // namespace svgscene

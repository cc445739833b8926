// The model's align command and the geometry it reports about a set of objects: page box, ink
// halo, the boxes of identified elements, and fitting the page to the selection.
#include <cmath>
#include <cstdio>

#include "document/align.h"
#include "document/artboards.h"
#include "document/bounds.h"
#include "document/layers.h"
#include "facade/box_walk.h"
#include "facade/model.h"
#include "facade/scene_passes.h"
#include "geometry/baking/paint_follow.h"
#include "scene/boxes.h"
#include "scene/shapes.h"
#include "scene/svg_content.h"
#include "scene/transforms.h"
#include "scene/writer.h"

namespace fenwa {

using svgscene::Node;
using svgscene::Rect;

namespace {

bool measures_empty(const Node& n) {
  const std::string_view l = svgscene::localName(n.tag);
  return l == "defs" || l == "linearGradient" || l == "radialGradient" || l == "stop" ||
         l == "pattern" || l == "clipPath" || l == "filter" ||
         (l.size() > 2 && l.substr(0, 2) == "fe");
}

// Own box, else the union of the element children's boxes; either cut to the clip path.
template <class Own>
Rect box_walk(const Node& root, const Node& node, Own own) {
  auto clip = [&](const Node& n, Rect box) {
    if (box.empty() || n.attr("clip-path").empty()) return box;
    return svgscene::clip_visible_box(root, n, svgscene::absolute_transform(root, n.nid), box);
  };
  return fnwa_union_box(
      node,
      [&](const Node& n) -> OwnBox {
        if (measures_empty(n)) return {};
        const Rect r = own(n);
        if (r.empty()) return {{}, true};
        return {clip(n, r), false};
      },
      clip);
}

Rect page_rect(const Node& root) {
  const Node* svg = svgscene::svg_content(root);
  if (!svg) return Rect{0, 0, 0, 0};
  const double w = svg->num("width", 0);
  const double h = svg->num("height", 0);
  if (const svgscene::Attr* vb = svg->find("viewBox")) {
    std::string text = vb->value;
    for (char& c : text) {
      if (c == ',') c = ' ';
    }
    double v[4];
    std::string_view t = text;
    int read = 0;
    for (; read < 4; ++read) {
      const std::size_t used = svgscene::read_c_double(t, v[read]);
      if (used == 0) break;
      t.remove_prefix(used);
    }
    if (read == 4 && v[2] > 0 && v[3] > 0) return Rect{v[0], v[1], v[0] + v[2], v[1] + v[3]};
  }
  return Rect{0, 0, w, h};
}

double round2(double v) { return std::round(v * 100) / 100; }

std::string number(double v) { return svgscene::js_number_to_string(v); }

}  // namespace

Rect fnwa_page_box(const Node& root, const Node& node) {
  return box_walk(root, node, [&](const Node& n) { return visual_bounds_with_stroke(root, n); });
}

Rect fnwa_geometry_box(const Node& root, const Node& node) {
  return box_walk(root, node, [&](const Node& n) {
    Rect local = svgscene::node_geometry(n).bbox();
    if (local.empty()) {
      Rect text;
      if (!svgscene::text_local_box(root, n, text)) return Rect{};
      local = text;
    }
    return svgscene::mapped_bounds(local, svgscene::absolute_transform(root, n.nid));
  });
}

bool FNWASkiaModel::masterAlign(const std::vector<std::string>& marks,
                                std::optional<std::string_view> code,
                                std::optional<std::string_view> relativeTo) {
  if (!master_ || !code) return false;
  try {
    const Node& root = master_->root();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(root, marks);
    if (nids.empty()) return false;
    static constexpr std::string_view kCodes = "lcrtmb";
    if (code->size() != 1 || kCodes.find((*code)[0]) == std::string_view::npos) return false;
    const auto edge = static_cast<svgscene::AlignEdge>(kCodes.find((*code)[0]));
    const std::string_view rel = relativeTo.value_or("selected");
    // An open dialog preview is rolled back before the align transaction opens.
    closePreview();
    Rect rect = page_rect(root);
    const std::vector<svgscene::AlignUnit> units = fnwa_selection_units(root, nids);
    if (rel == "page" || rel == "artboard") {
      if (svgscene::has_artboard_metadata(root)) {
        const std::vector<svgscene::Artboard> boards = svgscene::artboards(root);
        Rect u;
        for (std::uint64_t nid : nids) u.unite(svgscene::absolute_ink_bbox(root, nid));
        std::size_t chosen = std::min(svgscene::current_artboard_index(root), boards.size() - 1);
        if (!u.empty()) {
          const double cx = (u.x0 + u.x1) / 2;
          const double cy = (u.y0 + u.y1) / 2;
          for (std::size_t i = 0; i < boards.size(); ++i) {
            const Rect b = boards[i].rect();
            if (cx >= b.x0 && cx <= b.x1 && cy >= b.y0 && cy <= b.y1) {
              chosen = i;
              break;
            }
          }
        }
        const svgscene::Artboard& b = boards[chosen];
        if (b.width >= 0 && b.height >= 0) rect = b.rect();
      }
      return svgscene::align_units(*master_, units, edge, svgscene::AlignRelativeTo::Rect, rect,
                                   "Align to Artboard");
    }
    const svgscene::AlignRelativeTo to = rel == "smallest"  ? svgscene::AlignRelativeTo::Smallest
                                         : rel == "largest" ? svgscene::AlignRelativeTo::Largest
                                                            : svgscene::AlignRelativeTo::Selection;
    return svgscene::align_units(*master_, units, edge, to, rect, "Align");
  } catch (...) {
    return false;
  }
}

std::optional<std::string> FNWASkiaModel::masterSelectionPageBox(
    const std::vector<std::string>& marks) const {
  if (!master_) return std::nullopt;
  try {
    const Node& root = master_->root();
    Rect u;
    for (std::uint64_t nid : fnwa_nids_from_strings(root, marks)) {
      if (const Node* n = svgscene::find_node_indexed(root, nid)) u.unite(fnwa_page_box(root, *n));
    }
    if (u.empty()) return std::nullopt;
    return nlohmann::json{{"x", u.x0}, {"y", u.y0}, {"w", u.x1 - u.x0}, {"h", u.y1 - u.y0}}.dump();
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterSelectionInkHalo(
    const std::vector<std::string>& marks) const {
  if (!master_) return std::nullopt;
  try {
    const Node& root = master_->root();
    Rect p;
    Rect g;
    for (std::uint64_t nid : fnwa_nids_from_strings(root, marks)) {
      if (const Node* n = svgscene::find_node_indexed(root, nid)) {
        p.unite(fnwa_page_box(root, *n));
        g.unite(fnwa_geometry_box(root, *n));
      }
    }
    if (p.empty() || g.empty()) return std::nullopt;
    return nlohmann::json{{"l", std::max(0.0, g.x0 - p.x0)},
                          {"t", std::max(0.0, g.y0 - p.y0)},
                          {"r", std::max(0.0, p.x1 - g.x1)},
                          {"b", std::max(0.0, p.y1 - g.y1)}}
        .dump();
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterLayerBBoxesJSON() const {
  if (!master_) return std::nullopt;
  try {
    const Node& root = master_->root();
    nlohmann::json out = nlohmann::json::object();
    std::vector<const Node*> stack;
    for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) stack.push_back(&*it);
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (!n->is_element()) continue;
      const std::string id = n->attr("id");
      if (id == "fnwa_guides_layer") continue;
      if (!id.empty()) {
        const Rect b = fnwa_visual_bounds(root, *n);
        if (b.x1 - b.x0 > 0 && b.y1 - b.y0 > 0) {
          try {
            (void)nlohmann::json(id).dump();
            out[id] = {round2(b.x0), round2(b.y0), round2(b.x1 - b.x0), round2(b.y1 - b.y0)};
          } catch (const nlohmann::json::exception&) {
            // not UTF-8: not recorded
          }
        }
      }
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
    try {
      return out.dump();
    } catch (const nlohmann::json::exception&) {
      return std::string("{}");
    }
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterPageToSelection(
    const std::vector<std::string>& marks) {
  if (!master_) return std::nullopt;
  try {
    closePreview();
    Node& root = master_->root();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(root, marks);
    if (nids.empty()) return std::nullopt;
    Rect u;
    for (std::uint64_t nid : nids) {
      if (const Node* n = svgscene::find_node_indexed(root, nid)) u.unite(fnwa_page_box(root, *n));
    }
    const Node* svg = svgscene::svg_content(root);
    if (u.empty() || !svg) return std::nullopt;
    const std::uint64_t svg_nid = svg->nid;
    svgscene::Transaction tx = master_->begin("Set Page to Selection");
    if (u.x0 != 0 || u.y0 != 0) {
      const double dx = -u.x0;
      const double dy = -u.y0;
      std::vector<std::uint64_t> targets;
      for (const svgscene::LayerInfo& l : svgscene::list_layers(root)) {
        if (!l.visible) continue;
        const Node* g = svgscene::find_node_indexed(root, l.nid);
        if (!g || g->attr("id") == "fnwa_guides_layer") continue;
        for (const Node& c : g->children) {
          if (fnwa_is_selectable_content(c)) targets.push_back(c.nid);
        }
      }
      std::vector<std::uint64_t> moved;
      for (std::uint64_t nid : targets) {
        const svgscene::BakeResult r = svgscene::bake_translate(root, tx, nid, {dx, dy});
        moved.insert(moved.end(), r.baked.begin(), r.baked.end());
        if (r.baked.empty() && !r.live.empty()) {
          const Node* n = svgscene::find_node_indexed(root, nid);
          const std::string old = n ? n->attr("transform") : std::string();
          const std::string t = "translate(" + number(dx) + "," + number(dy) + ")";
          tx.set_attr(nid, "transform", old.empty() ? t : t + " " + old);
        }
      }
      if (!moved.empty()) svgscene::follow_move_paint_servers(root, tx, moved, {dx, dy});
    }
    auto whole = [](double v) { return std::max(1.0, std::round(v)); };
    const double w = whole(u.x1 - u.x0);
    const double h = whole(u.y1 - u.y0);
    if (const Node* s = svgscene::find_node_indexed(root, svg_nid)) {
      if (s->num("width", 0) != w || s->num("height", 0) != h) {
        tx.set_attr(svg_nid, "width", number(w));
        tx.set_attr(svg_nid, "height", number(h));
        tx.set_attr(svg_nid, "viewBox", "0 0 " + number(w) + " " + number(h));
      }
    }
    tx.set_selection(nids);
    if (tx.set.empty()) {
      master_->rollback(tx);
      return std::nullopt;
    }
    master_->commit(tx);
    masterSeedUnmarkedNids();
    return number(w) + "," + number(h);
  } catch (...) {
    return std::nullopt;
  }
}

void FNWASkiaModel::masterSeedUnmarkedNids() {
  if (!master_) return;
  try {
    Node& root = master_->root();
    fnwa_seed_unmarked_nids(root, fnwa_dedupe_nids(root, max_numeric_nid(root)));
  } catch (...) {
  }
}

}  // namespace fenwa

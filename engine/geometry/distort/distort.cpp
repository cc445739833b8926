#include "geometry/distort/distort.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_set>
#include <utility>

#include "geometry/baking/d_rewrite.h"
#include "geometry/corners/live_corner_edits.h"
#include "scene/node_builders.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"

namespace svgscene {

namespace {

constexpr const char* kFrameKeys[] = {"fx", "fy", "fw", "fh"};

// A parameter read with its default; a stored value that is not finite takes the default too,
// so NaN never reaches a comparison, a clamp or an integer cast.
double finite_param(const DistortSpec& spec, const std::string& key, double fallback) {
  const double v = spec_number(spec.params, key, fallback);
  return std::isfinite(v) ? v : fallback;
}

bool is_distortable_shape(std::string_view local) {
  return local == "rect" || local == "circle" || local == "ellipse" || local == "line" ||
         local == "polyline" || local == "polygon";
}

bool is_path(const Node& node) { return node.is_element() && localName(node.tag) == "path"; }

PathData node_path_data(const Node& node) {
  if (is_path(node)) return parse_path_d(node.attr("d"));
  return node_geometry(node);
}

// Attributes a shape's replacement path does not take over: its geometry, the facade's node id,
// live corners and any older live distortion.
bool dropped_on_replacement(std::string_view local) {
  static constexpr std::string_view kDropped[] = {"x",
                                                  "y",
                                                  "r",
                                                  "cx",
                                                  "cy",
                                                  "rx",
                                                  "ry",
                                                  "x1",
                                                  "y1",
                                                  "x2",
                                                  "y2",
                                                  "width",
                                                  "height",
                                                  "points",
                                                  "d",
                                                  "data-fnwa-nid",
                                                  "data-fnwa-corners",
                                                  "data-fnwa-corner-src",
                                                  kEffectAttr,
                                                  kEffectParamsAttr,
                                                  kEffectSrcAttr};
  return std::find(std::begin(kDropped), std::end(kDropped), local) != std::end(kDropped);
}

std::string params_text(const DistortSpec& spec, const Rect& rect) {
  EffectParams stored = spec.params;
  for (const char* key : kFrameKeys) stored.erase(key);
  if (!rect.empty()) {
    stored["fx"] = rect.x0;
    stored["fy"] = rect.y0;
    stored["fw"] = rect.x1 - rect.x0;
    stored["fh"] = rect.y1 - rect.y0;
  }
  return serialize_effect_params(stored);
}

}  // namespace

double spec_number(const std::map<std::string, double>& params, const std::string& key,
                   double fallback) {
  const auto it = params.find(key);
  return it == params.end() ? fallback : it->second;
}

DistortOp make_distort_op(const DistortSpec& spec) {
  DistortOp op;
  const std::string& kind = spec.kind;
  if (kind == "punkbloat") {
    op.label = "Punk & Bloat";
    const double amount = finite_param(spec, "amount", 0);
    if (std::fabs(amount) >= 1e-9) op.fn = makePunkBloat(std::clamp(amount / 100, -2.0, 2.0));
  } else if (kind == "twirl") {
    op.label = "Twirl";
    op.use_common_bounds = true;
    const double angle = finite_param(spec, "angle", 0);
    if (std::fabs(angle) >= 1e-9)
      op.fn = makeTwirl(std::clamp(angle, -3600.0, 3600.0) * std::numbers::pi / 180);
  } else if (kind == "zigzag") {
    op.label = "Zig Zag";
    const double size = finite_param(spec, "size", 0);
    const double ridges = std::round(finite_param(spec, "ridges", 0));
    if (size > 1e-9 && ridges > 0) {
      op.fn = makeZigZag(size, static_cast<int>(std::min(ridges, 100.0)),
                         finite_param(spec, "smooth", 0) != 0);
    }
  } else if (kind == "tweak") {
    op.label = "Scribble and Tweak";
    const double h = finite_param(spec, "h", 0), v = finite_param(spec, "v", 0);
    const bool anchors = finite_param(spec, "anchors", 1) != 0;
    const bool in = finite_param(spec, "in", 1) != 0;
    const bool out = finite_param(spec, "out", 1) != 0;
    const double seed = std::clamp(finite_param(spec, "seed", 0), 0.0, 4294967295.0);
    if ((std::fabs(h) >= 1e-9 || std::fabs(v) >= 1e-9) && (anchors || in || out)) {
      op.fn =
          makeTweak(std::fabs(h), std::fabs(v), anchors, in, out, static_cast<std::uint32_t>(seed));
    }
  } else if (kind == "freedistort") {
    op.label = "Free Distort";
    op.use_common_bounds = true;
    std::array<double, 8> o{};
    double total = 0;
    for (int i = 0; i < 8; ++i) {
      o[i] = finite_param(spec, "o" + std::to_string(i), 0);
      total += std::fabs(o[i]);
    }
    if (total >= 1e-9) op.fn = makeFreeDistort(o);
  }
  return op;
}

std::vector<std::uint64_t> collect_distort_targets(const Scene& scene,
                                                   const std::vector<std::uint64_t>& nids) {
  std::vector<std::uint64_t> targets;
  std::unordered_set<std::uint64_t> seen;
  std::vector<const Node*> stack;
  for (std::uint64_t nid : sort_by_document_order(scene, nids)) {
    const Node* top = scene.find(nid);
    if (top == nullptr) continue;
    stack.assign(1, top);
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (!n->is_element()) continue;
      const std::string_view local = localName(n->tag);
      if (local == "path" || is_distortable_shape(local)) {
        // A group named together with one of its descendants must not distort that path twice.
        if (seen.insert(n->nid).second) targets.push_back(n->nid);
      } else if (local == "g" || local == "a") {
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
      }
    }
  }
  return targets;
}

DistortResult distort_targets(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& nids,
                              const DistortSpec& spec, const DistortOp& op, bool edit,
                              bool commit) {
  DistortResult result;
  if (!op.fn) return result;
  const std::vector<std::uint64_t> targets = collect_distort_targets(scene, nids);

  // Each target's geometry is read once per pass: the common box reads it first.
  std::vector<PathData> own_geometry(targets.size());
  std::vector<bool> have_geometry(targets.size(), false);
  std::vector<Mat3> to_document(targets.size());
  Rect common;
  if (op.use_common_bounds && !edit) {
    for (std::size_t i = 0; i < targets.size(); ++i) {
      const Node* node = scene.find(targets[i]);
      if (node == nullptr || !node->is_element()) continue;
      own_geometry[i] = node_path_data(*node);
      have_geometry[i] = true;
      to_document[i] = absolute_transform(scene.root(), targets[i]);
      const Rect box = own_geometry[i].bbox();
      if (box.empty()) continue;
      common.unite(mapped_bounds(box, to_document[i]));
    }
  }

  std::vector<std::uint64_t> recorded;
  for (std::size_t ti = 0; ti < targets.size(); ++ti) {
    const std::uint64_t nid = targets[ti];
    const Node* node = scene.find(nid);
    if (node == nullptr || !node->is_element()) continue;
    std::string source;
    PathData geometry;
    Rect rect;
    if (!edit) {
      PathData own = have_geometry[ti] ? std::move(own_geometry[ti]) : node_path_data(*node);
      if (own.segs.empty()) {
        ++result.skipped;
        recorded.push_back(nid);
        continue;
      }
      if (is_path(*node)) {
        // The "d" text was just parsed: the same text parsed again gives the same geometry.
        source = node->attr("d");
        geometry = std::move(own);
      } else {
        source = own.toDString();
        geometry = parse_path_d(source);
      }
      rect = geometry.bbox();
      if (!common.empty()) {
        // The common box exists only when the first loop read every target's transform.
        const Mat3& m = to_document[ti];
        if (std::fabs(m.a * m.d - m.b * m.c) > 1e-12) {
          if (const auto inv = invert_transform(m)) rect = mapped_bounds(common, *inv);
        }
      }
    } else {
      LiveDistort live;
      if (!read_live_distort(*node, live) || live.kind != spec.kind ||
          !live_distort_intact(*node, live)) {
        ++result.skipped;
        recorded.push_back(nid);
        continue;
      }
      source = live.src;
      geometry = parse_path_d(source);
      rect = live.rect;
    }

    std::string d;
    if (!geometry.segs.empty()) {
      const PathData answer = op.fn(geometry, rect);
      if (!answer.segs.empty()) d = answer.toDString();
    }
    if (d.empty()) {
      ++result.skipped;
      recorded.push_back(nid);
      continue;
    }
    const std::string params = params_text(spec, rect);

    if (is_path(*node)) {
      tx.set_attr(nid, "d", d);
      tx_bake_corners(tx, scene, nid);
      tx.set_attr(nid, kEffectAttr, spec.kind);
      tx.set_attr(nid, kEffectParamsAttr, params);
      tx.set_attr(nid, kEffectSrcAttr, source);
      ++result.changed;
      recorded.push_back(nid);
      continue;
    }

    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!find_parent_and_index(scene.root(), nid, parent, index)) {
      recorded.push_back(nid);
      continue;
    }
    // Built before the tree changes: `node` points into it.
    Node path = make_empty_element("path");
    for (const Attr& a : node->attrs)
      if (!dropped_on_replacement(localName(a.name))) path.attrs.push_back(a);
    path.attrs.push_back(make_attr("d", d));
    path.attrs.push_back(make_attr(kEffectAttr, spec.kind));
    path.attrs.push_back(make_attr(kEffectParamsAttr, params));
    path.attrs.push_back(make_attr(kEffectSrcAttr, source));
    const std::uint64_t made = tx.insert(parent, index, std::move(path));
    if (made == 0) {
      recorded.push_back(nid);
      continue;
    }
    if (commit) {
      tx.remove(nid);
    } else {
      tx.set_attr(nid, "display", std::string("none"));
    }
    ++result.changed;
    recorded.push_back(made);
  }

  if (result.changed >= 1) {
    if (commit) tx.set_selection(recorded);
    result.ok = true;
    result.nids = std::move(recorded);
  }
  return result;
}

DistortResult apply_distort_edit(Scene& scene, const std::vector<std::uint64_t>& nids,
                                 const DistortSpec& spec, bool edit) {
  const DistortOp op = make_distort_op(spec);
  if (!op.fn) return {};
  Transaction tx = scene.begin(op.label, false);
  DistortResult result = distort_targets(scene, tx, nids, spec, op, edit, true);
  if (result.ok) {
    scene.commit(tx);
  } else {
    scene.rollback(tx);
  }
  return result;
}

DistortResult distort_preview(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& nids,
                              const DistortSpec& spec, bool edit) {
  const DistortOp op = make_distort_op(spec);
  if (!op.fn) return {};
  return distort_targets(scene, tx, nids, spec, op, edit, false);
}

DistortResult punk_bloat(Scene& scene, const std::vector<std::uint64_t>& nids, double amount) {
  return apply_distort_edit(scene, nids, DistortSpec{"punkbloat", {{"amount", amount}}}, false);
}

DistortResult twirl(Scene& scene, const std::vector<std::uint64_t>& nids, double angle) {
  return apply_distort_edit(scene, nids, DistortSpec{"twirl", {{"angle", angle}}}, false);
}

DistortResult zig_zag(Scene& scene, const std::vector<std::uint64_t>& nids, int ridges, bool smooth,
                      double size) {
  return apply_distort_edit(scene, nids,
                            DistortSpec{"zigzag",
                                        {{"size", size},
                                         {"ridges", static_cast<double>(ridges)},
                                         {"smooth", smooth ? 1.0 : 0.0}}},
                            false);
}

DistortResult tweak(Scene& scene, const std::vector<std::uint64_t>& nids, bool anchors, bool in,
                    bool out, double h, double v, std::uint32_t seed) {
  return apply_distort_edit(scene, nids,
                            DistortSpec{"tweak",
                                        {{"h", h},
                                         {"v", v},
                                         {"anchors", anchors ? 1.0 : 0.0},
                                         {"in", in ? 1.0 : 0.0},
                                         {"out", out ? 1.0 : 0.0},
                                         {"seed", static_cast<double>(seed)}}},
                            false);
}

DistortResult free_distort(Scene& scene, const std::vector<std::uint64_t>& nids,
                           const std::array<double, 8>& offsets) {
  DistortSpec spec{"freedistort", {}};
  for (int i = 0; i < 8; ++i) spec.params["o" + std::to_string(i)] = offsets[i];
  return apply_distort_edit(scene, nids, spec, false);
}

bool read_live_distort(const Node& node, LiveDistort& out) {
  if (!is_path(node)) return false;
  std::string kind = node.attr(kEffectAttr);
  std::string src = node.attr(kEffectSrcAttr);
  if (kind.empty() || src.empty()) return false;
  out.kind = std::move(kind);
  out.params = parse_effect_params(node.attr(kEffectParamsAttr));
  const auto& p = out.params;
  if (p.count("fx") && p.count("fy") && p.count("fw") && p.count("fh")) {
    const double fx = p.at("fx"), fy = p.at("fy");
    out.rect = Rect{fx, fy, fx + p.at("fw"), fy + p.at("fh")};
  } else {
    out.rect = parse_path_d(src).bbox();
  }
  out.src = std::move(src);
  return true;
}

bool live_distort_intact(const Node& node, const LiveDistort& live) {
  const DistortOp op = make_distort_op(DistortSpec{live.kind, live.params});
  if (!op.fn) return false;
  const PathData src = parse_path_d(live.src);
  if (src.segs.empty()) return false;
  const PathData answer = op.fn(src, live.rect);
  if (answer.segs.empty()) return false;
  const PathData expected = parse_path_d(answer.toDString());
  const PathData current = parse_path_d(node.attr("d"));
  if (expected.segs.size() != current.segs.size()) return false;
  for (std::size_t i = 0; i < expected.segs.size(); ++i) {
    const PathSeg& a = expected.segs[i];
    const PathSeg& b = current.segs[i];
    if (a.kind != b.kind) return false;
    if (a.kind == SegKind::Close) continue;
    for (std::size_t k = 0; k < a.pts.size(); ++k) {
      if (!(std::fabs(a.pts[k].x - b.pts[k].x) <= 0.01) ||
          !(std::fabs(a.pts[k].y - b.pts[k].y) <= 0.01))
        return false;
    }
  }
  return true;
}

bool live_distort(const Scene& scene, const std::vector<std::uint64_t>& nids, DistortSpec& out) {
  for (std::uint64_t nid : collect_distort_targets(scene, nids)) {
    const Node* node = scene.find(nid);
    if (node == nullptr) continue;
    LiveDistort live;
    if (read_live_distort(*node, live) && live_distort_intact(*node, live)) {
      out.kind = live.kind;
      out.params = live.params;
      return true;
    }
  }
  return false;
}

}  // namespace svgscene

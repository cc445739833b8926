#include "geometry/distort/hatch.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>
#include <numbers>
#include <unordered_set>
#include <utility>

#include "freehand/stamped_brush.h"
#include "scene/node_builders.h"
#include "scene/path_data.h"
#include "scene/reader.h"
#include "scene/shape_nodes.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/use_bounds.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

bool has_class_token(std::string_view cls, std::string_view token) {
  std::size_t pos = 0;
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  };
  while (pos < cls.size()) {
    while (pos < cls.size() && blank(cls[pos])) ++pos;
    std::size_t end = pos;
    while (end < cls.size() && !blank(cls[end])) ++end;
    if (cls.substr(pos, end - pos) == token) return true;
    pos = end;
  }
  return false;
}

// Three decimals, halves up, in the engine's shortest number text; "0" when not finite.
std::string r3(double v) {
  const double r = std::floor(v * 1000 + 0.5) / 1000;
  return std::isfinite(r) ? format_js_number(r) : std::string("0");
}

// The top-level svg element of a fragment parsed inside an svg wrapper; null when there is none.
const Node* fragment_svg(const Document& doc) {
  for (const Node& n : doc.root.children)
    if (n.is_element() && localName(n.tag) == "svg") return &n;
  return nullptr;
}

Document parse_fragment(std::string_view markup) {
  std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  text += markup;
  text += "</svg>";
  return parse(text);
}

std::size_t count_nodes(const Node& top) {
  std::size_t count = 0;
  std::vector<const Node*> stack{&top};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    ++count;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return count;
}

bool finite_box(const HatchBox& b) {
  return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) &&
         std::isfinite(b.height);
}

double json_number(const nlohmann::json& obj, const char* key, double fallback) {
  const auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  return std::isfinite(v) ? v : fallback;
}

}  // namespace

bool is_hatch_group(const Node& node) {
  if (!node.is_element()) return false;
  if (const Attr* cls = node.find("class");
      cls != nullptr && has_class_token(cls->value, kHatchClass))
    return true;
  const Attr* src = node.find("data-fnwa-hatch-src");
  return src != nullptr && !src->value.empty();
}

bool read_hatch_info(const Node& node, HatchInfo& out) {
  if (!node.is_element()) return false;
  std::string src = node.attr("data-fnwa-hatch-src");
  if (src.empty()) return false;
  out.src = std::move(src);
  out.hatchId = node.attr("data-fnwa-hatch-id");
  out.def = node.attr("data-fnwa-hatch-def");
  out.elementId = node.attr("id");
  out.evenOdd = node.attr("data-fnwa-hatch-eo") == "1";
  return true;
}

std::vector<std::string> hatch_fragments(const HatchDef& def) {
  std::vector<std::string> out;
  for (const std::string& m : def.markups)
    if (!m.empty()) out.push_back(m);
  if (out.empty() && !def.markup.empty()) out.push_back(def.markup);
  return out;
}

std::vector<std::string> hatch_cell_transforms(const HatchBox& target, const HatchBox& tile,
                                               const HatchDef& def) {
  std::vector<std::string> out;
  const double x0 = target.x, y0 = target.y, W = target.width, H = target.height;
  const double tx = tile.x, ty = tile.y, tw = tile.width, th = tile.height;
  if ((W <= 0 && H <= 0) || (tw <= 0 && th <= 0)) return out;
  if (!finite_box(target) || !finite_box(tile)) return out;
  const double s = std::isfinite(def.scale) && def.scale > 0 ? def.scale : 1;
  const double a = std::isfinite(def.angle) ? def.angle : 0;
  const double sw = s * std::fabs(tw), sh = s * std::fabs(th);
  double px, py;
  if (std::isfinite(def.spacing) && def.spacing > 0) {
    px = py = std::max(def.spacing, 0.05);
  } else {
    px = std::max(sw, 0.5);
    py = std::max(sh, 0.5);
  }
  const double theta = std::numbers::pi * a / 180;
  const double c = std::cos(theta), n = std::sin(theta);
  double umin = INFINITY, umax = -INFINITY, vmin = INFINITY, vmax = -INFINITY;
  for (const double x : {-W / 2, W / 2}) {
    for (const double y : {-H / 2, H / 2}) {
      const double u = x * c + y * n, v = -x * n + y * c;
      umin = std::min(umin, u);
      umax = std::max(umax, u);
      vmin = std::min(vmin, v);
      vmax = std::max(vmax, v);
    }
  }
  const double i0 = std::floor((umin - sw / 2) / px), i1 = std::ceil((umax + sw / 2) / px);
  const double j0 = std::floor((vmin - sh / 2) / py), j1 = std::ceil((vmax + sh / 2) / py);
  if (!std::isfinite(i0) || !std::isfinite(i1) || !std::isfinite(j0) || !std::isfinite(j1))
    return out;
  // Counts in double before any cast: a huge box must not overflow an int.
  const double nx = i1 - i0 + 1, ny = j1 - j0 + 1;
  if (!(nx > 0) || !(ny > 0) || nx * ny > kMaxHatchCells) return out;
  const double ex = (std::fabs(sw * c) + std::fabs(sh * n)) / 2;
  const double ey = (std::fabs(sw * n) + std::fabs(sh * c)) / 2;
  const double cx = x0 + W / 2, cy = y0 + H / 2;
  const double mx = tx + tw / 2, my = ty + th / 2;
  std::string tail;
  if (a != 0) tail += " rotate(" + r3(a) + ")";
  if (s != 1) tail += " scale(" + r3(s) + ")";
  if (mx != 0 || my != 0) tail += " translate(" + r3(-mx) + "," + r3(-my) + ")";
  const auto ilo = static_cast<std::int64_t>(i0), ihi = static_cast<std::int64_t>(i1);
  const auto jlo = static_cast<std::int64_t>(j0), jhi = static_cast<std::int64_t>(j1);
  for (std::int64_t j = jlo; j <= jhi; ++j) {
    for (std::int64_t i = ilo; i <= ihi; ++i) {
      const double X = cx + static_cast<double>(i) * px * c - static_cast<double>(j) * py * n;
      const double Y = cy + static_cast<double>(i) * px * n + static_cast<double>(j) * py * c;
      if (X + ex < x0 || X - ex > x0 + W || Y + ey < y0 || Y - ey > y0 + H) continue;
      out.push_back("translate(" + r3(X) + "," + r3(Y) + ")" + tail);
    }
  }
  return out;
}

namespace {

// The motif's elements, copied once per apply and then once per cell.
struct Motif {
  std::vector<Node> elements;
  std::size_t nodes = 0;
};

Motif parse_motif(const HatchDef& def) {
  Motif motif;
  for (const std::string& fragment : hatch_fragments(def)) {
    const Document doc = parse_fragment(fragment);
    const Node* svg = fragment_svg(doc);
    if (svg == nullptr) continue;
    for (const Node& child : svg->children) {
      if (!child.is_element()) continue;
      motif.elements.push_back(rebuilt_copy(child, CopyDrop::first_id));
      motif.nodes += count_nodes(motif.elements.back());
    }
  }
  return motif;
}

HatchGroupBuild build_from_motif(const Motif& motif, const std::string& outline,
                                 const HatchBox& target, const HatchBox& tile, const HatchDef& def,
                                 const IdSource& ids, const HatchInfo& info) {
  HatchGroupBuild build;
  if (outline.empty() || !ids || motif.elements.empty()) return build;
  const std::vector<std::string> cells = hatch_cell_transforms(target, tile, def);
  if (cells.empty()) return build;
  // Every cell holds a whole copy of the motif: bound what the group can grow to.
  if (static_cast<double>(cells.size()) * static_cast<double>(motif.nodes) > kMaxHatchNodes)
    return build;
  const std::string group_id = info.elementId.empty() ? ids() : info.elementId;
  const std::string clip_id = ids();
  std::vector<std::pair<std::string, std::string>> attrs{{"id", group_id},
                                                         {"class", kHatchClass},
                                                         {"clip-path", "url(#" + clip_id + ")"},
                                                         {"style", "pointer-events:inherit"}};
  if (!info.src.empty()) {
    attrs.emplace_back("data-fnwa-hatch-src", info.src);
    if (!info.hatchId.empty()) attrs.emplace_back("data-fnwa-hatch-id", info.hatchId);
    if (!info.def.empty()) attrs.emplace_back("data-fnwa-hatch-def", info.def);
    if (info.evenOdd) attrs.emplace_back("data-fnwa-hatch-eo", "1");
  }
  Node group = make_element("g", attrs);
  std::vector<std::pair<std::string, std::string>> clip_path_attrs{{"d", outline}};
  if (info.evenOdd) clip_path_attrs.emplace_back("clip-rule", "evenodd");
  Node clip = make_element("clipPath", {{"id", clip_id}, {"clipPathUnits", "userSpaceOnUse"}});
  clip.children.push_back(make_empty_element("path", clip_path_attrs));
  group.children.reserve(cells.size() + 1);
  group.children.push_back(std::move(clip));
  for (const std::string& transform : cells) {
    Node cell = make_element("g", {{"transform", transform}});
    cell.children = motif.elements;
    group.children.push_back(std::move(cell));
  }
  build.ok = true;
  build.group = std::move(group);
  build.cells = static_cast<std::uint32_t>(cells.size());
  return build;
}

}  // namespace

HatchGroupBuild build_hatch_group(const std::string& outline, const HatchBox& target,
                                  const HatchBox& tile, const HatchDef& def, const IdSource& ids,
                                  const HatchInfo& info) {
  if (outline.empty() || !ids) return {};
  return build_from_motif(parse_motif(def), outline, target, tile, def, ids, info);
}

HatchApplyResult apply_hatch_to_selection(Scene& scene, const std::vector<HatchTarget>& targets,
                                          const HatchBox& tile, const HatchDef& def,
                                          const IdSource& ids, const std::string& label) {
  HatchApplyResult result;
  result.label = label.empty() ? "Apply Hatch" : label;
  if (targets.empty() || !ids) return result;
  const Motif motif = parse_motif(def);
  Transaction tx = scene.begin(result.label, false);
  for (const HatchTarget& target : targets) {
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (target.nid == 0 || !find_parent_and_index(scene.root(), target.nid, parent, index)) {
      ++result.failedCount;
      continue;
    }
    HatchGroupBuild build =
        build_from_motif(motif, target.outline, target.bounds, tile, def, ids, target.info);
    if (!build.ok) {
      ++result.failedCount;
      continue;
    }
    const std::uint64_t made =
        tx.insert(parent, target.replace ? index : index + 1, std::move(build.group));
    if (made == 0) {
      ++result.failedCount;
      continue;
    }
    if (target.replace) tx.remove(target.nid);
    result.groups.push_back(made);
    result.cellCount += build.cells;
  }
  if (!result.groups.empty()) {
    tx.set_selection(result.groups);
    scene.commit(tx);
    result.ok = true;
  } else {
    scene.rollback(tx);
  }
  return result;
}

HatchRemoveResult remove_hatch_from_selection(Scene& scene, const std::vector<std::uint64_t>& nids,
                                              const std::string& label) {
  HatchRemoveResult result;
  result.label = label.empty() ? "Remove Hatch" : label;
  const std::vector<std::uint64_t> groups = hatch_groups_in(scene, nids);
  if (groups.empty()) return result;
  const std::unordered_set<std::uint64_t> removing(groups.begin(), groups.end());
  std::unordered_set<std::uint64_t> collected;
  for (std::uint64_t nid : groups) {
    std::size_t index = 0;
    const Node* parent = locate_in_parent(scene.root(), nid, index);
    if (parent == nullptr || index == 0) continue;
    const std::uint64_t below = parent->children[index - 1].nid;
    if (below != 0 && !removing.count(below) && collected.insert(below).second)
      result.selection.push_back(below);
  }
  Transaction tx = scene.begin(result.label, false);
  for (std::uint64_t nid : groups) tx.remove(nid);
  tx.set_selection(result.selection);
  scene.commit(tx);
  result.ok = true;
  result.removedCount = static_cast<std::uint32_t>(groups.size());
  return result;
}

Rect hatch_motif_bounds(std::string_view markup) { return brush_markup_bounds(markup); }

HatchRequest parse_hatch_request(std::string_view json) {
  HatchRequest req;
  if (!definition_json_nesting_ok(json)) return req;
  try {
    nlohmann::json obj = nlohmann::json::parse(json, nullptr, false);
    if (!obj.is_object()) return req;
    const auto markup = obj.find("markup");
    if (markup == obj.end() || !markup->is_string()) return req;
    req.def.markup = markup->get<std::string>();
    if (req.def.markup.empty()) return req;
    if (const auto list = obj.find("markups"); list != obj.end() && list->is_array()) {
      for (const auto& entry : *list)
        if (entry.is_string() && !entry.get_ref<const std::string&>().empty())
          req.def.markups.push_back(entry.get<std::string>());
    }
    req.def.spacing = json_number(obj, "spacing", 0);
    req.def.scale = json_number(obj, "scale", 1);
    req.def.angle = json_number(obj, "angle", 0);
    if (const auto id = obj.find("id"); id != obj.end() && id->is_string())
      req.hatchId = id->get<std::string>();

    const Rect bounds = hatch_motif_bounds(req.def.markup);
    if (!bounds.empty()) {
      req.tile = HatchBox{bounds.x0, bounds.y0, bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
    } else {
      const auto w = obj.find("w"), h = obj.find("h");
      if (w == obj.end() || h == obj.end() || !w->is_number() || !h->is_number()) return req;
      req.tile = HatchBox{json_number(obj, "x", 0), json_number(obj, "y", 0),
                          json_number(obj, "w", 0), json_number(obj, "h", 0)};
      if (!(req.tile.width > 0) && !(req.tile.height > 0)) return req;
    }
    if (!finite_box(req.tile) || (req.tile.width <= 0 && req.tile.height <= 0)) return req;
    req.storedDef = definition_json_with_box(
        json,
        Rect{req.tile.x, req.tile.y, req.tile.x + req.tile.width, req.tile.y + req.tile.height});
    req.ok = true;
  } catch (const std::exception&) {
    req = HatchRequest{};
  }
  return req;
}

std::vector<HatchTarget> prepare_hatch_targets(const Scene& scene,
                                               const std::vector<std::uint64_t>& nids,
                                               const HatchRequest& request) {
  std::vector<HatchTarget> targets;
  for (std::uint64_t nid : nids) {
    const Node* node = scene.find(nid);
    if (node == nullptr || !node->is_element()) continue;
    HatchInfo old;
    if (is_hatch_group(*node) && read_hatch_info(*node, old)) {
      const Rect box = parse_path_d(old.src).bbox();
      if (!(box.x0 < box.x1 && box.y0 < box.y1)) continue;
      HatchTarget t;
      t.nid = nid;
      t.replace = true;
      t.outline = old.src;
      t.bounds = HatchBox{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
      t.info = HatchInfo{old.src, request.hatchId, request.storedDef, old.evenOdd, old.elementId};
      targets.push_back(std::move(t));
      continue;
    }
    PathData outline =
        localName(node->tag) == "path" ? parse_path_d(node->attr("d")) : node_geometry(*node);
    if (outline.segs.empty()) continue;
    const Mat3 m = local_transform(*node);
    if (!m.isIdentity()) outline.applyTransform(m);
    std::string text = outline.toDString();
    if (text.empty()) continue;
    const Rect box = outline.bbox();
    if (!(box.x0 < box.x1 && box.y0 < box.y1)) continue;
    const Attr* rule = node->find("fill-rule");
    const std::string fill_rule =
        rule != nullptr ? rule->value : inline_style_value(*node, "fill-rule");
    HatchTarget t;
    t.nid = nid;
    t.outline = text;
    t.bounds = HatchBox{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
    t.info = HatchInfo{std::move(text), request.hatchId, request.storedDef, fill_rule == "evenodd",
                       std::string()};
    targets.push_back(std::move(t));
  }
  return targets;
}

std::vector<std::uint64_t> apply_hatch_json(Scene& scene, const std::vector<std::uint64_t>& nids,
                                            std::string_view json) {
  const HatchRequest request = parse_hatch_request(json);
  if (!request.ok) return {};
  const std::vector<HatchTarget> targets = prepare_hatch_targets(scene, nids, request);
  if (targets.empty()) return {};
  IdAllocator allocator(scene.root());
  const IdSource ids = [&allocator] { return allocator.next(); };
  HatchApplyResult result =
      apply_hatch_to_selection(scene, targets, request.tile, request.def, ids, std::string());
  if (!result.ok) return {};
  return std::move(result.groups);
}

std::optional<std::string> hatch_def_for_selection(const Scene& scene,
                                                   const std::vector<std::uint64_t>& nids) {
  if (nids.empty()) return std::nullopt;
  std::optional<std::string> common;
  for (std::uint64_t nid : nids) {
    const Node* node = scene.find(nid);
    HatchInfo info;
    if (node == nullptr || !is_hatch_group(*node) || !read_hatch_info(*node, info) ||
        info.def.empty())
      return std::nullopt;
    if (common && *common != info.def) return std::nullopt;
    common = std::move(info.def);
  }
  return common;
}

std::vector<std::uint64_t> hatch_groups_in(const Scene& scene,
                                           const std::vector<std::uint64_t>& nids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t nid : nids) {
    const Node* node = scene.find(nid);
    if (node != nullptr && is_hatch_group(*node)) out.push_back(nid);
  }
  return out;
}

}  // namespace svgscene

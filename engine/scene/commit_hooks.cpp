#include "scene/commit_hooks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "scene/change.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// ---------------------------------------------------------------------------------------------
// Hook slots. Function-local statics: created on first use (thread-safe), alive until the process
// ends. Written once at application start-up by the text-editing start-up code; read by commits.

namespace {

AreaWrapReflowHook& area_wrap_reflow_slot() {
  static AreaWrapReflowHook slot;
  return slot;
}
AreaShapeSyncHook& area_shape_sync_slot() {
  static AreaShapeSyncHook slot;
  return slot;
}
DiffusionRefreshHook& diffusion_refresh_slot() {
  static DiffusionRefreshHook slot;
  return slot;
}
BlendRefreshHook& blend_refresh_slot() {
  static BlendRefreshHook slot;
  return slot;
}

template <typename Hook>
void replace_slot(Hook& slot, Hook hook) {
  slot = nullptr;  // the old callable goes before the new one moves in
  slot = std::move(hook);
}

}  // namespace

void set_area_wrap_reflow_hook(AreaWrapReflowHook hook) {
  replace_slot(area_wrap_reflow_slot(), std::move(hook));
}
void set_area_shape_sync_hook(AreaShapeSyncHook hook) {
  replace_slot(area_shape_sync_slot(), std::move(hook));
}
void set_diffusion_refresh_hook(DiffusionRefreshHook hook) {
  replace_slot(diffusion_refresh_slot(), std::move(hook));
}
void set_blend_refresh_hook(BlendRefreshHook hook) {
  replace_slot(blend_refresh_slot(), std::move(hook));
}
bool area_wrap_reflow_hook_installed() { return static_cast<bool>(area_wrap_reflow_slot()); }
bool area_shape_sync_hook_installed() { return static_cast<bool>(area_shape_sync_slot()); }
bool diffusion_refresh_hook_installed() { return static_cast<bool>(diffusion_refresh_slot()); }
bool blend_refresh_hook_installed() { return static_cast<bool>(blend_refresh_slot()); }

// ---------------------------------------------------------------------------------------------
// Shared helpers

namespace {

using NidSet = std::set<std::uint64_t>;
// nid -> local names that attribute records of the transaction wrote on it.
using ChangedAttrs = std::map<std::uint64_t, std::set<std::string, std::less<>>>;

// Visits every record of `set` in order, entering nested sets in place; a visitor that returns
// bool stops the walk with false. An explicit stack: merged history steps may nest deeply.
template <typename Visit>
void for_each_change(const ChangeSet& set, Visit&& visit) {
  struct Frame {
    const ChangeSet* set;
    std::size_t next;
  };
  std::vector<Frame> stack{{&set, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.set->changes.size()) {
      stack.pop_back();
      continue;
    }
    const Change* c = top.set->changes[top.next++].get();
    if (!c) continue;
    if (c->kind() == kChangeSet) {
      stack.push_back({static_cast<const ChangeSet*>(c), 0});
    } else if constexpr (std::is_same_v<decltype(visit(*c)), bool>) {
      if (!visit(*c)) return;  // the visitor has its answer
    } else {
      visit(*c);
    }
  }
}

NidSet dirty_set(const Transaction& tx) {
  NidSet dirty;
  tx.set.collect_dirty(dirty);
  return dirty;
}

ChangedAttrs changed_attr_names(const ChangeSet& set) {
  ChangedAttrs out;
  for_each_change(set, [&](const Change& c) {
    if (c.kind() != kSetAttrChange) return;
    const auto& a = static_cast<const SetAttrChange&>(c);
    out[a.nid].insert(a.key);
  });
  return out;
}

bool has_name(const ChangedAttrs::mapped_type& names, std::string_view name) {
  return names.find(name) != names.end();
}

// Pre-order walk from `root` over every node with an explicit stack, giving each node and its
// parent (null for `root`). `visit` returns false to stop the walk.
template <typename Visit>
void walk_tree(Node& root, Visit&& visit) {
  std::vector<std::pair<Node*, Node*>> stack{{&root, nullptr}};
  while (!stack.empty()) {
    auto [node, parent] = stack.back();
    stack.pop_back();
    if (!visit(*node, parent)) return;
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
      stack.push_back({&*it, node});
    }
  }
}

// The existence test: a plain pre-order walk that stops at the first hit. The scene keeps its
// answer until an edit could change it.
bool any_area_text(const Node& root) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->kind == ElementKind::text && is_area_shape_text(*n)) return true;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return false;
}

struct Placed {
  Node* node = nullptr;
  Node* parent = nullptr;
};

struct AreaTexts {
  std::unordered_map<std::string, Placed> ids;  // the first element with an id wins
  std::vector<Placed> texts;                    // in document order
};

AreaTexts collect_area_texts(Node& root) {
  AreaTexts out;
  walk_tree(root, [&](Node& n, Node* parent) {
    if (n.is_element()) {
      if (const Attr* id = n.find("id"); id && !id->value.empty()) {
        out.ids.try_emplace(id->value, Placed{&n, parent});
      }
    }
    if (is_area_shape_text(n)) out.texts.push_back({&n, parent});
    return true;
  });
  return out;
}

enum class FrameSort { rect, shape };

bool frame_kind_fits(const Node& frame, FrameSort sort) {
  switch (frame.kind) {
    case ElementKind::rect:
      return sort == FrameSort::rect;
    case ElementKind::path:
    case ElementKind::circle:
    case ElementKind::ellipse:
    case ElementKind::polyline:
    case ElementKind::polygon:
      return sort == FrameSort::shape;
    default:
      return false;
  }
}

// The frame paired with the area text `text`, or null.
Node* pair_frame(const AreaTexts& all, const Placed& text, FrameSort sort) {
  if (!text.parent) return nullptr;
  const auto it = all.ids.find(strip_hash_ref(text.node->attr("data-fnwa-area-shape")));
  if (it == all.ids.end()) return nullptr;
  const Placed& frame = it->second;
  if (!frame.node->is_element() || !frame_kind_fits(*frame.node, sort)) return nullptr;
  const std::string back = strip_hash_ref(frame.node->attr("data-fnwa-area-text"));
  const std::string text_id = text.node->attr("id");
  if (sort == FrameSort::rect) {
    if (!back.empty() && back != text_id) return nullptr;
  } else if (back.empty() || back != text_id) {
    return nullptr;
  }
  if (frame.parent != text.parent) return nullptr;
  return frame.node;
}

// "w,h": both finite and positive, or nothing.
bool read_area_box(const std::string& text, double& w, double& h) {
  const std::size_t first = read_c_double(text, w);
  if (first == 0 || first >= text.size() || text[first] != ',') return false;
  if (read_c_double(std::string_view(text).substr(first + 1), h) == 0) return false;
  return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
}

struct FrameWrite {
  std::uint64_t nid;
  std::string name;
  std::optional<std::string> value;
};

// Two decimals, halves away from zero, trailing zeros dropped: 12.5, 7, 0.
std::string frame_number_text(double v) {
  const double scaled = v * 100;
  double r = std::trunc(scaled + std::copysign(0.49999999999999994, scaled)) / 100;
  if (r == 0) r = 0;  // no "-0"
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 2);
  if (res.ec != std::errc()) return "0";
  std::string s(buf, res.ptr);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s.empty() ? "0" : s;
}

void set_frame_number(const Node& frame, const char* name, double value,
                      std::vector<FrameWrite>& queue) {
  if (const Attr* a = frame.find(name)) {
    double current = 0;
    if (read_c_double(a->value, current) == 0) current = 0;
    if (std::fabs(current - value) < 1e-6) return;
  }
  queue.push_back({frame.nid, name, frame_number_text(value)});
}

bool is_id_separator(char ch) { return ch == ' ' || ch == ',' || ch == '\t' || ch == '\n'; }

// The target ids of a wrap list: split at runs of separators, one "#" stripped, empties dropped.
std::vector<std::string> wrap_target_ids(std::string_view list) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < list.size()) {
    while (p < list.size() && is_id_separator(list[p])) ++p;
    const std::size_t start = p;
    while (p < list.size() && !is_id_separator(list[p])) ++p;
    if (p > start) {
      std::string id = strip_hash_ref(list.substr(start, p - start));
      if (!id.empty()) out.push_back(std::move(id));
    }
  }
  return out;
}

// Change of a blend source that makes its blend's steps stale. Built once on first use.
const std::unordered_set<std::string_view>& blend_source_attrs() {
  static const std::unordered_set<std::string_view> names{
      "d",
      "x",
      "y",
      "width",
      "height",
      "rx",
      "ry",
      "cx",
      "cy",
      "r",
      "points",
      "x1",
      "y1",
      "x2",
      "y2",
      "transform",
      "style",
      "fill",
      "stroke",
      "fill-rule",
      "stroke-linecap",
      "stroke-linejoin",
      "stroke-width",
      "opacity",
      "fill-opacity",
      "stroke-opacity",
      "data-fnwa-blendobj-start",
      "data-fnwa-corners",
      "data-fnwa-corner-src",
  };
  return names;
}

// Change of a diffusion host's geometry that makes its stored anchors stale ("transform" is not
// one: the anchors live in the host's own coordinates).
bool is_diffusion_geometry_attr(std::string_view name) {
  static constexpr std::string_view kNames[] = {"d",
                                                "x",
                                                "y",
                                                "width",
                                                "height",
                                                "rx",
                                                "ry",
                                                "cx",
                                                "cy",
                                                "r",
                                                "points",
                                                "fill-rule",
                                                "data-fnwa-corners",
                                                "data-fnwa-corner-src"};
  for (std::string_view n : kNames) {
    if (n == name) return true;
  }
  return false;
}

constexpr const char* kDiffuse = "data-fnwa-diffuse";
constexpr const char* kDiffuseStroke = "data-fnwa-diffuse-stroke";

}  // namespace

bool attr_before_tx(const ChangeSet& set, std::uint64_t nid, std::string_view name,
                    std::optional<std::string>& value) {
  bool found = false;
  for_each_change(set, [&](const Change& c) {
    if (c.kind() == kSetAttrChange) {
      const auto& a = static_cast<const SetAttrChange&>(c);
      if (a.nid != nid || a.key != name) return true;
      value = a.before ? std::optional<std::string>(a.before->value) : std::nullopt;
      found = true;
    } else if (c.kind() == kSetOrderedAttrsChange) {
      const auto& o = static_cast<const SetOrderedAttrsChange&>(c);
      if (o.nid != nid) return true;
      value.reset();
      for (const Attr& a : o.before) {
        if (localName(a.name) == name) {
          value = a.value;
          break;
        }
      }
      found = true;
    }
    return !found;
  });
  return found;
}

std::string strip_hash_ref(std::string_view ref) {
  if (!ref.empty() && ref.front() == '#') ref.remove_prefix(1);
  return std::string(ref);
}

bool is_area_shape_text(const Node& node) {
  return node.is_element() && node.kind == ElementKind::text &&
         node.find("data-fnwa-area-shape") != nullptr && node.find("data-fnwa-area") != nullptr;
}

bool is_blend_group(const Node& node) {
  return node.is_element() && localName(node.tag) == "g" &&
         !node.attr("data-fnwa-blendobj").empty();
}

bool is_blend_step(const Node& node) {
  return node.is_element() && !node.attr("data-fnwa-blendobj-step").empty();
}

bool has_diffusion(const Node& node) {
  return node.is_element() && (!node.attr(kDiffuse).empty() || !node.attr(kDiffuseStroke).empty());
}

std::string effective_paint_value(const std::optional<std::string>& style,
                                  const std::optional<std::string>& attribute,
                                  std::string_view property) {
  if (style) {
    std::optional<std::string> found;
    const std::string_view s = *style;
    std::size_t p = 0;
    while (p <= s.size()) {
      std::size_t end = s.find(';', p);
      if (end == std::string_view::npos) end = s.size();
      const std::string_view piece = s.substr(p, end - p);
      const std::size_t colon = piece.find(':');
      if (colon != std::string_view::npos) {
        std::string name = trim_whitespace(piece.substr(0, colon));
        for (char& ch : name) {
          if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        }
        if (name == property) found = trim_whitespace(piece.substr(colon + 1));
      }
      p = end + 1;
    }
    if (found) return *found;
  }
  return attribute ? *attribute : std::string();
}

std::string paint_url_id(std::string_view paint) {
  const std::string t = trim_whitespace(paint);
  if (t.rfind("url(", 0) != 0) return std::string();
  const std::size_t hash = t.find('#');
  if (hash == std::string::npos) return std::string();
  std::size_t end = hash + 1;
  while (end < t.size()) {
    const char ch = t[end];
    if (ch == ')' || ch == '\'' || ch == '"' || ch == ' ' || ch == '\t' || ch == '\n' ||
        ch == '\r' || ch == '\f' || ch == '\v') {
      break;
    }
    ++end;
  }
  return t.substr(hash + 1, end - hash - 1);
}

// ---------------------------------------------------------------------------------------------
// Area text with rectangle frames: the rectangle shows the text's area box, inset by half a unit.

void Scene::reconcile_area_frames(Transaction& tx) {
  if (touches_area_text_attrs(tx.set)) forget_area_texts();
  if (!may_hold_area_text()) return;
  const AreaTexts all = collect_area_texts(doc.root);
  area_text_state_ = all.texts.empty() ? 0 : 1;
  if (all.texts.empty()) return;
  const NidSet dirty = dirty_set(tx);
  if (dirty.empty()) return;

  std::vector<FrameWrite> queue;
  for (const Placed& text : all.texts) {
    const Node* frame = pair_frame(all, text, FrameSort::rect);
    if (!frame) continue;
    if (!dirty.count(text.node->nid) && !dirty.count(frame->nid)) continue;
    double w = 0;
    double h = 0;
    if (!read_area_box(text.node->attr("data-fnwa-area"), w, h)) continue;
    const double x = text.node->num("x", 0) + 0.5;
    const double y = text.node->num("y", 0) + 0.5;
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    set_frame_number(*frame, "x", x, queue);
    set_frame_number(*frame, "y", y, queue);
    set_frame_number(*frame, "width", std::max(w - 1, 1.0), queue);
    set_frame_number(*frame, "height", std::max(h - 1, 1.0), queue);
    std::optional<std::string> text_transform = text.node->attr_opt("transform");
    if (text_transform != frame->attr_opt("transform")) {
      queue.push_back({frame->nid, "transform", std::move(text_transform)});
    }
  }
  // Applied after the walk: the writes must not disturb the pointers it collected.
  for (const FrameWrite& w : queue) tx.set_attr(w.nid, w.name, w.value);
}

// Area text with shaped frames: each affected pair is handed to the installed sync callable.
void Scene::reconcile_area_shapes(Transaction& tx) {
  if (!area_shape_sync_hook_installed()) return;
  if (touches_area_text_attrs(tx.set)) forget_area_texts();
  if (!may_hold_area_text()) return;
  const AreaTexts all = collect_area_texts(doc.root);
  const NidSet dirty = dirty_set(tx);
  if (all.texts.empty() || dirty.empty()) return;

  std::vector<AreaShapeSyncJob> jobs;
  for (const Placed& text : all.texts) {
    const Node* frame = pair_frame(all, text, FrameSort::shape);
    if (!frame) continue;
    const bool text_dirty = dirty.count(text.node->nid) > 0;
    const bool shape_dirty = dirty.count(frame->nid) > 0;
    if (!text_dirty && !shape_dirty) continue;
    AreaShapeSyncJob job;
    job.text_nid = text.node->nid;
    job.shape_nid = frame->nid;
    job.text_changed = text_dirty;
    job.shape_changed = shape_dirty;
    job.prev_x = text.node->attr_opt("x");
    job.prev_y = text.node->attr_opt("y");
    job.prev_area = text.node->attr_opt("data-fnwa-area");
    job.prev_transform = text.node->attr_opt("transform");
    if (text_dirty) {
      bool changed = false;
      changed |= attr_before_tx(tx.set, job.text_nid, "x", job.prev_x);
      changed |= attr_before_tx(tx.set, job.text_nid, "y", job.prev_y);
      changed |= attr_before_tx(tx.set, job.text_nid, "data-fnwa-area", job.prev_area);
      changed |= attr_before_tx(tx.set, job.text_nid, "transform", job.prev_transform);
      job.text_frame_changed = changed;
    }
    jobs.push_back(std::move(job));
  }
  // A copy, so a callable that replaced the slot would not destroy itself mid-call.
  const AreaShapeSyncHook hook = area_shape_sync_slot();
  for (const AreaShapeSyncJob& job : jobs) hook(*this, tx, job);
}

// ---------------------------------------------------------------------------------------------
// Blends: a group whose source objects changed gets its steps rebuilt.

void Scene::reconcile_blends(Transaction& tx) {
  if (!blend_refresh_hook_installed()) return;
  NidSet refresh;
  NidSet skip;
  IdEntry scratch;

  const auto source_parent = [&](std::uint64_t nid) -> const Node* {
    const IdEntry* e = lookup(nid, scratch);
    if (!e || !e->node->is_element() || is_blend_step(*e->node)) return nullptr;
    if (!e->parent || !is_blend_group(*e->parent)) return nullptr;
    return e->parent;
  };
  const auto group_nid = [&](std::uint64_t nid) -> std::uint64_t {
    const Node* n = find(nid);
    return n && is_blend_group(*n) ? n->nid : 0;
  };

  for (const auto& [nid, names] : changed_attr_names(tx.set)) {
    const Node* parent = source_parent(nid);
    if (!parent) continue;
    for (const std::string& name : names) {
      if (blend_source_attrs().count(name)) {
        refresh.insert(parent->nid);
        break;
      }
    }
  }

  for_each_change(tx.set, [&](const Change& c) {
    switch (c.kind()) {
      case kSetOrderedAttrsChange: {
        if (const Node* parent = source_parent(static_cast<const SetOrderedAttrsChange&>(c).nid)) {
          refresh.insert(parent->nid);
        }
        break;
      }
      case kInsertNodeChange: {
        const auto& ins = static_cast<const InsertNodeChange&>(c);
        const std::uint64_t group = group_nid(ins.parent);
        const Node* inserted = group ? find(ins.nid) : nullptr;
        if (inserted && inserted->is_element()) {
          (is_blend_step(*inserted) ? skip : refresh).insert(group);
        }
        break;
      }
      case kRemoveNodeChange: {
        const auto& rem = static_cast<const RemoveNodeChange&>(c);
        const std::uint64_t group = group_nid(rem.parent);
        if (group && !rem.held.empty() && rem.held.front().is_element() &&
            !is_blend_step(rem.held.front())) {
          refresh.insert(group);
        }
        break;
      }
      case kReorderNodeChange: {
        const auto& mv = static_cast<const ReorderNodeChange&>(c);
        const Node* moved = find(mv.nid);
        if (!moved || !moved->is_element() || is_blend_step(*moved)) break;
        if (const std::uint64_t g = group_nid(mv.from_parent)) refresh.insert(g);
        if (const std::uint64_t g = group_nid(mv.to_parent)) refresh.insert(g);
        break;
      }
      default:
        break;
    }
  });

  const BlendRefreshHook hook = blend_refresh_slot();
  for (std::uint64_t nid : refresh) {
    if (skip.count(nid)) continue;
    if (!group_nid(nid)) continue;  // an earlier refresh may have changed it
    hook(*this, tx, nid);
  }
}

// ---------------------------------------------------------------------------------------------
// Text wraps: an area text whose wrap targets (or their ancestors) changed flows again.

void Scene::reconcile_text_wraps(Transaction& tx) {
  if (!area_wrap_reflow_hook_installed()) return;
  struct Owner {
    std::uint64_t nid;
    std::vector<std::string> targets;
  };
  std::unordered_map<std::uint64_t, std::uint64_t> parent_of_element;
  std::unordered_map<std::string, std::uint64_t> ids;
  std::vector<Owner> owners;

  // Pre-order walk carrying the nearest element ancestor's nid (0 above the root).
  std::vector<std::pair<const Node*, std::uint64_t>> stack{{&doc.root, 0}};
  while (!stack.empty()) {
    auto [n, ancestor] = stack.back();
    stack.pop_back();
    std::uint64_t below = ancestor;
    if (n->is_element()) {
      parent_of_element[n->nid] = ancestor;
      if (const Attr* id = n->find("id"); id && !id->value.empty()) {
        ids.try_emplace(id->value, n->nid);
      }
      if (n->kind == ElementKind::text && n->find("data-fnwa-area")) {
        const std::string list = n->attr("data-fnwa-wrap-targets");
        if (!list.empty()) {
          std::vector<std::string> targets = wrap_target_ids(list);
          if (!targets.empty()) owners.push_back({n->nid, std::move(targets)});
        }
      }
      below = n->nid;
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
      stack.push_back({&*it, below});
    }
  }
  if (owners.empty()) return;
  const NidSet dirty = dirty_set(tx);
  if (dirty.empty()) return;

  bool all_present = true;
  for (std::uint64_t nid : dirty) {
    if (nid != 0 && !find(nid)) {
      all_present = false;
      break;
    }
  }

  const auto target_affected = [&](const std::string& id) {
    const auto it = ids.find(id);
    if (it == ids.end()) return !all_present;  // the target may have been deleted
    std::uint64_t n = it->second;
    while (n != 0) {
      if (dirty.count(n)) return true;
      const auto up = parent_of_element.find(n);
      if (up == parent_of_element.end()) break;
      n = up->second;
    }
    return false;
  };

  std::vector<std::uint64_t> affected;
  for (const Owner& owner : owners) {
    for (const std::string& id : owner.targets) {
      if (target_affected(id)) {
        affected.push_back(owner.nid);
        break;
      }
    }
  }
  const AreaWrapReflowHook hook = area_wrap_reflow_slot();
  for (std::uint64_t nid : affected) hook(*this, tx, nid);
}

// ---------------------------------------------------------------------------------------------
// Diffusion paint: dropped when the paint carrying it was replaced; re-anchored when the host's
// geometry changed.

void Scene::reconcile_diffusions(Transaction& tx) {
  static constexpr std::pair<const char*, const char*> kPairs[] = {{"fill", kDiffuse},
                                                                   {"stroke", kDiffuseStroke}};
  const ChangedAttrs changed = changed_attr_names(tx.set);

  // Stage 1: paint replaced.
  std::vector<std::pair<std::uint64_t, const char*>> removals;
  for (const auto& [nid, names] : changed) {
    const Node* node = find(nid);
    if (!node || !node->is_element()) continue;
    for (const auto& [paint, data] : kPairs) {
      if (node->attr(data).empty()) continue;
      if (has_name(names, data)) continue;  // the edit wrote the diffusion data itself
      if (!has_name(names, paint) && !has_name(names, "style")) continue;
      std::optional<std::string> style_before = node->attr_opt("style");
      std::optional<std::string> paint_before = node->attr_opt(paint);
      if (has_name(names, "style")) attr_before_tx(tx.set, nid, "style", style_before);
      if (has_name(names, paint)) attr_before_tx(tx.set, nid, paint, paint_before);
      const std::string before = effective_paint_value(style_before, paint_before, paint);
      const std::string after =
          effective_paint_value(node->attr_opt("style"), node->attr_opt(paint), paint);
      if (trim_whitespace(before) == trim_whitespace(after)) continue;
      const std::string after_id = paint_url_id(after);
      if (!after_id.empty() && after_id == paint_url_id(before)) continue;
      removals.push_back({nid, data});
    }
  }
  for (const auto& [nid, data] : removals) tx.set_attr(nid, data, std::nullopt);

  // Stage 2: geometry changed.
  if (!diffusion_refresh_hook_installed()) return;
  std::map<std::uint64_t, const Node*> refresh;
  for (const auto& [nid, names] : changed) {
    const Node* node = find(nid);
    if (!node || !has_diffusion(*node)) continue;
    if (has_name(names, kDiffuse) || has_name(names, kDiffuseStroke)) continue;
    for (const std::string& name : names) {
      if (is_diffusion_geometry_attr(name)) {
        refresh.try_emplace(nid, nullptr);
        break;
      }
    }
  }

  std::unordered_map<std::string, const Node*> removed_by_id;
  std::vector<std::uint64_t> inserted;
  for_each_change(tx.set, [&](const Change& c) {
    if (c.kind() == kRemoveNodeChange) {
      const auto& rem = static_cast<const RemoveNodeChange&>(c);
      if (rem.held.empty() || !rem.held.front().is_element()) return;
      const std::string id = rem.held.front().attr("id");
      if (!id.empty()) removed_by_id[id] = &rem.held.front();
    } else if (c.kind() == kInsertNodeChange) {
      inserted.push_back(static_cast<const InsertNodeChange&>(c).nid);
    }
  });
  for (std::uint64_t nid : inserted) {
    const Node* node = find(nid);
    if (!node || !has_diffusion(*node)) continue;
    const std::string id = node->attr("id");
    if (id.empty()) continue;
    const auto it = removed_by_id.find(id);
    if (it != removed_by_id.end() && has_diffusion(*it->second)) refresh[nid] = it->second;
  }
  for (const auto& [nid, source] : tx.derived) {
    const Node* node = find(nid);
    if (node && has_diffusion(*node) && has_diffusion(source)) refresh[nid] = &source;
  }

  const DiffusionRefreshHook hook = diffusion_refresh_slot();
  for (const auto& [nid, previous] : refresh) hook(*this, tx, nid, previous);
}

bool touches_area_text_attrs(const ChangeSet& set) {
  bool touched = false;
  for_each_change(set, [&](const Change& c) {
    if (c.kind() == kSetOrderedAttrsChange) {
      touched = true;
    } else if (c.kind() == kSetAttrChange) {
      const std::string& key = static_cast<const SetAttrChange&>(c).key;
      touched = key == "data-fnwa-area-shape" || key == "data-fnwa-area";
    }
    return !touched;
  });
  return touched;
}

bool Scene::may_hold_area_text() {
  if (area_text_state_ < 0) area_text_state_ = any_area_text(doc.root) ? 1 : 0;
  return area_text_state_ == 1;
}

}  // namespace svgscene

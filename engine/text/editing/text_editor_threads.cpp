// Threads of area frames (one text flowing from a head frame through linked frames) and text
// wraps (area text flowing around other objects). Both live only in attributes, so every relation
// is worked out from the tree when asked; the walks use explicit stacks so a deeply nested
// document cannot exhaust the call stack.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/id_allocator.h"
#include "scene/tree_helpers.h"
#include "text/editing/text_codecs.h"
#include "text/editing/text_editor.h"

namespace svgscene {
namespace {

bool contains(const std::vector<std::uint64_t>& list, std::uint64_t nid) {
  return std::find(list.begin(), list.end(), nid) != list.end();
}

// The element whose id is `ref` (one leading '#' dropped), first in document order; 0 for none.
std::uint64_t resolve_id_ref(const Scene& scene, std::string_view ref) {
  if (!ref.empty() && ref.front() == '#') ref.remove_prefix(1);
  if (ref.empty()) return 0;
  const Node* found = find_element_by_id(scene.root(), ref);
  return found ? found->nid : 0;
}

std::uint64_t thread_next_of(const Scene& scene, std::uint64_t nid) {
  const Node* n = scene.find(nid);
  const Attr* next = n ? n->find("data-fnwa-thread-next") : nullptr;
  return next && !next->value.empty() ? resolve_id_ref(scene, next->value) : 0;
}

// The first element in document order, other than `nid`, whose link resolves to `nid`.
std::uint64_t thread_prev_of(const Scene& scene, std::uint64_t nid) {
  if (nid == 0) return 0;
  std::vector<const Node*> stack{&scene.root()};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->nid != nid) {
      const Attr* link = n->find("data-fnwa-thread-next");
      if (link && !link->value.empty() && resolve_id_ref(scene, link->value) == nid) return n->nid;
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
      if (it->is_element()) stack.push_back(&*it);
    }
  }
  return 0;
}

std::uint64_t thread_head_of(const Scene& scene, std::uint64_t nid) {
  std::vector<std::uint64_t> visited;
  std::uint64_t current = nid;
  while (!contains(visited, current)) {
    visited.push_back(current);
    const std::uint64_t prev = thread_prev_of(scene, current);
    if (prev == 0) break;
    current = prev;
  }
  return current;
}

bool is_area_text(const Scene& scene, std::uint64_t nid) {
  const Node* n = scene.find(nid);
  return n && n->is_element() && n->kind == ElementKind::text && n->find("data-fnwa-area");
}

bool is_threaded(const Scene& scene, std::uint64_t nid) {
  const Node* n = scene.find(nid);
  if (!n) return false;
  const Attr* link = n->find("data-fnwa-thread-next");
  if (link && !link->value.empty()) return true;
  return thread_prev_of(scene, nid) != 0;
}

std::string id_of(const Scene& scene, std::uint64_t nid) {
  const Node* n = scene.find(nid);
  return n ? n->attr("id") : std::string();
}

std::string decoded_text(const Scene& scene, std::uint64_t nid) {
  const Node* n = scene.find(nid);
  return n ? xml_text_decode(n->attr("data-fnwa-text")) : std::string();
}

std::vector<std::uint64_t> unique_nonzero(const std::vector<std::uint64_t>& nids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t n : nids) {
    if (n != 0 && !contains(out, n)) out.push_back(n);
  }
  return out;
}

// The last frame reached from `head` along the links.
std::uint64_t thread_tail_of(const Scene& scene, std::uint64_t head) {
  std::vector<std::uint64_t> visited{head};
  std::uint64_t tail = head;
  for (std::uint64_t next = thread_next_of(scene, head); next != 0 && !contains(visited, next);
       next = thread_next_of(scene, next)) {
    visited.push_back(next);
    tail = next;
  }
  return tail;
}

// Runs `op` inside a session of its own labelled `label`: refused while a session is open;
// rolled back and closed when `op` refuses, left open when it succeeds.
template <typename Op>
bool in_own_session(TextEditor& ed, const char* label, Op op) {
  if (ed.tx) return false;
  ed.tx.emplace(ed.scene.begin(label, false));
  if (op(*ed.tx)) return true;
  ed.scene.rollback(*ed.tx);
  ed.tx.reset();
  return false;
}

// Whether a wrap may be made for this area text: no stored character styles at all, and not laid
// out by the outside paragraph engine.
bool wrap_capable(const Node& text) {
  if (text.find("data-fnwa-charstyles")) return false;
  const Attr* engine = text.find("data-fnwa-para-engine");
  return !engine || engine->value != "skia";
}

// The ids of a "data-fnwa-wrap-targets" value, as read.
std::vector<std::string> wrap_targets(std::string_view value) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i == value.size() || value[i] == ' ' || value[i] == '\t' || value[i] == '\n' ||
        value[i] == ',') {
      const std::string_view piece = trim_id_ref(value.substr(start, i - start));
      if (!piece.empty()) out.emplace_back(piece);
      start = i + 1;
    }
  }
  return out;
}

std::string join_blank(const std::vector<std::string>& ids) {
  std::string out;
  for (const std::string& id : ids) {
    if (!out.empty()) out += ' ';
    out += id;
  }
  return out;
}

}  // namespace

TextEditor::ThreadCaps TextEditor::thread_caps(const Scene& scene,
                                               const std::vector<std::uint64_t>& nids) {
  ThreadCaps caps;
  const std::vector<std::uint64_t> u = unique_nonzero(nids);
  if (u.empty()) return caps;
  std::vector<std::uint64_t> heads;
  bool any_free = false;
  for (std::uint64_t n : u) {
    if (!is_area_text(scene, n)) return ThreadCaps{};
    if (is_threaded(scene, n)) {
      const std::uint64_t head = thread_head_of(scene, n);
      if (!contains(heads, head)) heads.push_back(head);
    } else {
      any_free = true;
    }
  }
  caps.create = u.size() >= 2 && heads.size() <= 1 && any_free;
  caps.release = caps.remove = !heads.empty();
  return caps;
}

bool TextEditor::thread_create(const std::vector<std::uint64_t>& nids) {
  if (!is_area || !measure || tx) return false;
  if (nids.size() < 2 || nids.front() != nid) return false;
  for (std::uint64_t n : nids) {
    if (!is_area_text(scene, n) || is_threaded(scene, n)) return false;
  }
  IdAllocator ids(scene.root());
  std::vector<std::string> frame_ids;
  std::string merged;
  for (std::uint64_t n : nids) {
    frame_ids.push_back(id_of(scene, n));
    const std::string text = decoded_text(scene, n);
    if (text.empty()) continue;
    if (!merged.empty()) merged += '\n';
    merged += text;
  }
  tx.emplace(scene.begin("Create Threaded Text", false));
  for (std::size_t i = 0; i < nids.size(); ++i) {
    if (frame_ids[i].empty()) {
      frame_ids[i] = ids.next();
      tx->set_attr(nids[i], "id", frame_ids[i]);
    }
  }
  for (std::size_t i = 1; i < nids.size(); ++i) {
    tx->set_attr(nids[i - 1], "data-fnwa-thread-next", frame_ids[i]);
  }
  tx->set_attr(nid, "data-fnwa-text", xml_text_encode(merged));
  reflowChainFromAttrTx(nid, *tx);
  return true;
}

bool TextEditor::thread_link(std::uint64_t next, Transaction& t) {
  if (!is_area || !measure) return false;
  if (next == 0 || next == nid || !is_area_text(scene, nid) || !is_area_text(scene, next)) {
    return false;
  }
  // Linking must not close a loop through this frame.
  std::vector<std::uint64_t> visited;
  for (std::uint64_t n = next; n != 0 && !contains(visited, n); n = thread_next_of(scene, n)) {
    if (n == nid) return false;
    visited.push_back(n);
  }
  const std::uint64_t prev = thread_prev_of(scene, next);
  if (prev != 0 && prev != nid) return false;
  if (thread_next_of(scene, nid) == next) return false;
  const std::uint64_t head = thread_head_of(scene, nid);
  std::string next_id = id_of(scene, next);
  if (next_id.empty()) {
    next_id = IdAllocator(scene.root()).next();
    t.set_attr(next, "id", next_id);
  }
  const std::string appended = decoded_text(scene, next);
  if (next != head && !appended.empty()) {
    std::string text = decoded_text(scene, head);
    if (!text.empty()) text += '\n';
    t.set_attr(head, "data-fnwa-text", xml_text_encode(text + appended));
  }
  t.set_attr(nid, "data-fnwa-thread-next", next_id);
  reflowChainFromAttrTx(head, t);
  return true;
}

bool TextEditor::thread_link(std::uint64_t next) {
  if (!is_area || !measure) return false;
  return in_own_session(*this, "Link Threaded Text",
                        [&](Transaction& t) { return thread_link(next, t); });
}

bool TextEditor::thread_release(Transaction& t) {
  if (!is_area || !measure || !is_area_text(scene, nid)) return false;
  const Node* self = scene.find(nid);
  const std::uint64_t prev = thread_prev_of(scene, nid);
  const std::uint64_t next = thread_next_of(scene, nid);
  const Attr* link = self->find("data-fnwa-thread-next");
  const bool linked = link && !link->value.empty();
  if (prev == 0 && next == 0 && !linked) return false;
  const std::string stored = self->attr("data-fnwa-text");
  if (prev != 0) {
    t.set_attr(prev, "data-fnwa-thread-next",
               next != 0 ? std::optional<std::string>(id_of(scene, next)) : std::nullopt);
  } else if (next != 0) {
    t.set_attr(next, "data-fnwa-text", stored);
  }
  t.set_attr(nid, "data-fnwa-thread-next", std::nullopt);
  if (prev != 0 || next != 0) t.set_attr(nid, "data-fnwa-text", std::string());
  if (prev != 0) {
    reflowChainFromAttrTx(thread_head_of(scene, prev), t);
  } else if (next != 0) {
    reflowChainFromAttrTx(next, t);
  }
  reflowChainFromAttrTx(nid, t);
  return true;
}

bool TextEditor::thread_release() {
  if (!is_area || !measure) return false;
  return in_own_session(*this, "Release Threaded Text",
                        [&](Transaction& t) { return thread_release(t); });
}

bool TextEditor::thread_remove(Transaction& t) {
  if (!is_area || !measure || !is_area_text(scene, nid)) return false;
  const std::uint64_t head = thread_head_of(scene, nid);
  std::vector<std::uint64_t> members;
  std::vector<AreaFrame> boxes;
  std::vector<AreaAttrs> attrs;
  for (std::uint64_t n = head; n != 0 && !contains(members, n) && is_area_text(scene, n);
       n = thread_next_of(scene, n)) {
    members.push_back(n);
    boxes.push_back(readAreaFrame(n));
    attrs.push_back(readAreaAttrs(n));
  }
  if (members.empty()) return false;
  if (members.size() == 1) {
    const Attr* link = scene.find(head)->find("data-fnwa-thread-next");
    if (!link || link->value.empty()) return false;
  }
  const std::string text = decoded_text(scene, head);
  const AreaChainReflow flow = reflow_thread_chain(text, boxes, attrs, measure, nullptr);
  // Every frame but the last keeps what it showed; the last keeps the rest, overflow included.
  for (std::size_t i = 0; i + 1 < members.size(); ++i) {
    std::string piece;
    if (i < flow.frames.size()) {
      const AreaChainFrame& f = flow.frames[i];
      piece = f.text.substr(0, std::min(f.reflow.overflow_at, f.text.size()));
    }
    t.set_attr(members[i], "data-fnwa-text", xml_text_encode(piece));
  }
  for (std::uint64_t m : members) {
    if (scene.find(m)->find("data-fnwa-thread-next")) {
      t.set_attr(m, "data-fnwa-thread-next", std::nullopt);
    }
  }
  for (std::uint64_t m : members) reflowChainFromAttrTx(m, t);
  return true;
}

bool TextEditor::thread_remove() {
  if (!is_area || !measure) return false;
  return in_own_session(*this, "Remove Threading",
                        [&](Transaction& t) { return thread_remove(t); });
}

bool TextEditor::thread_create_selection(Scene& scene, const std::vector<std::uint64_t>& nids,
                                         Measure measure) {
  if (!measure || !thread_caps(scene, nids).create) return false;
  const std::vector<std::uint64_t> u = unique_nonzero(nids);
  const auto threaded =
      std::find_if(u.begin(), u.end(), [&](std::uint64_t n) { return is_threaded(scene, n); });
  if (threaded == u.end()) {
    TextEditor ed(scene, u.front());
    if (!ed.editable || !ed.is_area) return false;
    ed.measure = std::move(measure);
    const bool ok = ed.thread_create(u);
    ed.end_session();
    return ok;
  }
  const std::uint64_t head = thread_head_of(scene, *threaded);
  Transaction t = scene.begin("Create Threaded Text", false);
  std::uint64_t tail = thread_tail_of(scene, head);
  bool linked = false;
  for (std::uint64_t n : u) {
    if (is_threaded(scene, n)) continue;
    TextEditor ed(scene, tail);
    if (!ed.editable || !ed.is_area) {
      scene.rollback(t);
      return false;
    }
    ed.measure = measure;
    if (!ed.thread_link(n, t)) {
      scene.rollback(t);
      return false;
    }
    tail = n;
    linked = true;
  }
  if (!linked) {
    scene.rollback(t);
    return false;
  }
  scene.commit(t);
  return true;
}

bool TextEditor::thread_release_selection(Scene& scene, const std::vector<std::uint64_t>& nids,
                                          Measure measure) {
  if (!measure || !thread_caps(scene, nids).release) return false;
  Transaction t = scene.begin("Release Threaded Text", false);
  bool released = false;
  for (std::uint64_t n : unique_nonzero(nids)) {
    if (!is_threaded(scene, n)) continue;
    TextEditor ed(scene, n);
    if (!ed.editable || !ed.is_area) continue;
    ed.measure = measure;
    released = ed.thread_release(t) || released;
  }
  if (!released) {
    scene.rollback(t);
    return false;
  }
  scene.commit(t);
  return true;
}

bool TextEditor::thread_remove_selection(Scene& scene, const std::vector<std::uint64_t>& nids,
                                         Measure measure) {
  if (!measure || !thread_caps(scene, nids).remove) return false;
  std::vector<std::uint64_t> heads;
  for (std::uint64_t n : unique_nonzero(nids)) {
    if (!is_threaded(scene, n)) continue;
    const std::uint64_t head = thread_head_of(scene, n);
    if (!contains(heads, head)) heads.push_back(head);
  }
  Transaction t = scene.begin("Remove Threading", false);
  bool removed = false;
  for (std::uint64_t head : heads) {
    TextEditor ed(scene, head);
    if (!ed.editable || !ed.is_area) continue;
    ed.measure = measure;
    removed = ed.thread_remove(t) || removed;
  }
  if (!removed) {
    scene.rollback(t);
    return false;
  }
  scene.commit(t);
  return true;
}

// --- Text wrap ---------------------------------------------------------------------------------

TextEditor::WrapCaps TextEditor::wrap_caps(const Scene& scene,
                                           const std::vector<std::uint64_t>& nids) {
  WrapCaps caps;
  if (nids.empty()) return caps;
  std::size_t texts = 0;
  std::size_t objects = 0;
  bool other_text = false;
  const Node* area = nullptr;
  for (std::uint64_t n : nids) {
    const Node* node = scene.find(n);
    if (!node || !node->is_element()) continue;
    if (is_area_text(scene, n)) {
      ++texts;
      area = node;
    } else if (node->kind == ElementKind::text) {
      other_text = true;
    } else {
      ++objects;
    }
  }
  caps.make = texts == 1 && objects >= 1 && !other_text && wrap_capable(*area);
  caps.release = wrap_owner_text(scene, nids) != 0;
  return caps;
}

std::uint64_t TextEditor::wrap_owner_text(const Scene& scene,
                                          const std::vector<std::uint64_t>& nids) {
  for (std::uint64_t n : nids) {
    if (is_area_text(scene, n) && !scene.find(n)->attr("data-fnwa-wrap-targets").empty()) return n;
  }
  for (std::uint64_t n : nids) {
    const Node* node = scene.find(n);
    const std::string owner = node && node->is_element() ? node->attr("data-fnwa-wrap-text") : "";
    if (owner.empty()) continue;
    const std::uint64_t text = resolve_id_ref(scene, owner);
    if (is_area_text(scene, text)) return text;
  }
  return 0;
}

bool TextEditor::wrap_make(const std::vector<std::uint64_t>& nids) {
  if (!editable || !is_area || !measure || tx) return false;
  const Node* self = scene.find(nid);
  if (!self || !wrap_capable(*self)) return false;
  std::vector<std::uint64_t> objects;
  for (std::uint64_t n : nids) {
    if (n == 0 || n == nid || contains(objects, n)) continue;
    const Node* node = scene.find(n);
    if (node && node->is_element() && node->kind != ElementKind::text) objects.push_back(n);
  }
  if (objects.empty()) return false;
  IdAllocator ids(scene.root());
  std::string text_id = id_of(scene, nid);
  std::vector<std::string> object_ids;
  bool all_named = !text_id.empty();
  for (std::uint64_t n : objects) {
    object_ids.push_back(id_of(scene, n));
    all_named = all_named && !object_ids.back().empty();
  }
  if (all_named && self->find("data-fnwa-wrap-targets") &&
      self->attr("data-fnwa-wrap-targets") == join_blank(object_ids)) {
    return false;
  }
  tx.emplace(scene.begin("Make Text Wrap", false));
  if (text_id.empty()) {
    text_id = ids.next();
    tx->set_attr(nid, "id", text_id);
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (object_ids[i].empty()) {
      object_ids[i] = ids.next();
      tx->set_attr(objects[i], "id", object_ids[i]);
    }
    tx->set_attr(objects[i], "data-fnwa-wrap-text", text_id);
  }
  tx->set_attr(nid, "data-fnwa-wrap-targets", join_blank(object_ids));
  tx->set_attr(nid, "data-fnwa-wrap-offset", std::string("6"));
  writeAreaContent();
  return true;
}

bool TextEditor::wrap_release(const std::vector<std::uint64_t>& nids) {
  if (!editable || !is_area || !measure || tx) return false;
  const Node* self = scene.find(nid);
  if (!self) return false;
  const std::vector<std::string> targets = wrap_targets(self->attr("data-fnwa-wrap-targets"));
  if (targets.empty()) return false;
  std::vector<std::string> chosen;
  for (std::uint64_t n : nids) {
    const std::string id = id_of(scene, n);
    if (!id.empty()) chosen.push_back(id);
  }
  std::vector<std::string> kept;
  std::vector<std::string> released;
  for (const std::string& target : targets) {
    const bool picked =
        nids.empty() || std::find(chosen.begin(), chosen.end(), target) != chosen.end();
    (picked ? released : kept).push_back(target);
  }
  if (released.empty()) return false;
  tx.emplace(scene.begin("Release Text Wrap", false));
  for (const std::string& target : released) {
    const std::uint64_t object = findByAttrId(target);
    const Node* node = object ? scene.find(object) : nullptr;
    if (node && node->find("data-fnwa-wrap-text")) {
      tx->set_attr(object, "data-fnwa-wrap-text", std::nullopt);
    }
  }
  if (kept.empty()) {
    tx->set_attr(nid, "data-fnwa-wrap-targets", std::nullopt);
    tx->set_attr(nid, "data-fnwa-wrap-offset", std::nullopt);
  } else {
    tx->set_attr(nid, "data-fnwa-wrap-targets", join_blank(kept));
  }
  writeAreaContent();
  return true;
}

}  // namespace svgscene

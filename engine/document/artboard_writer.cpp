#include "document/artboard_writer.h"

#include <mutex>
#include <utility>

#include "document/artboard_overlap.h"
#include "document/document_element.h"
#include "document/document_settings.h"
#include "document/review_comments.h"
#include "scene/node_builders.h"
#include "scene/svg_content.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

// The artwork hook slot, set by the model facade at class initialisation. Guarded so that a
// late replacement never races with a reader.
struct HookSlot {
  std::mutex mutex;
  ArtboardArtworkHook hook;
};

HookSlot& hook_slot() {
  static HookSlot slot;
  return slot;
}

ArtboardArtworkHook current_hook() {
  HookSlot& slot = hook_slot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  return slot.hook;
}

bool same_rect(const Artboard& a, const Artboard& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool same_size(const Artboard& a, const Artboard& b) {
  return a.width == b.width && a.height == b.height;
}

Node build_list(const std::vector<Artboard>& boards, std::size_t current) {
  std::vector<std::pair<std::string, std::string>> list_attrs;
  if (current < boards.size() && !boards[current].id.empty()) {
    list_attrs.emplace_back("current", boards[current].id);
  }
  Node list = make_element("fnwa:artboards", list_attrs);
  for (const Artboard& b : boards) {
    list.children.push_back(make_text("\n      "));
    std::vector<std::pair<std::string, std::string>> attrs{
        {"id", b.id},
        {"name", b.name},
        {"x", js_number_to_string(b.x)},
        {"y", js_number_to_string(b.y)},
        {"width", js_number_to_string(b.width)},
        {"height", js_number_to_string(b.height)}};
    attrs.insert(attrs.end(), b.extra_attrs.begin(), b.extra_attrs.end());
    Node element = make_element("fnwa:artboard", attrs);
    make_self_closing(element);
    list.children.push_back(std::move(element));
  }
  list.children.push_back(make_text("\n    "));
  return list;
}

}  // namespace

void set_artboard_artwork_hook(ArtboardArtworkHook hook) {
  HookSlot& slot = hook_slot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.hook = std::move(hook);
}

bool artboard_set_all(Scene& scene, std::vector<Artboard> boards, std::size_t current,
                      const std::string& label, ArtboardResolve resolve, bool carry,
                      const ArtboardCallback& callback) {
  const Node* svg = svg_content(scene.root());
  if (boards.empty() || !svg) return false;
  const std::uint64_t svg_nid = svg->nid;
  if (current >= boards.size()) current = 0;

  // Matching uses the ids as the caller passed them, before repair.
  std::vector<std::string> passed_ids;
  for (const Artboard& b : boards) passed_ids.push_back(b.id);

  // Repair: empty or repeated ids and empty names get the next free ones.
  std::vector<Artboard> list;
  list.reserve(boards.size());
  for (Artboard& b : boards) {
    bool repeated = false;
    for (const Artboard& before : list) {
      if (before.id == b.id) {
        repeated = true;
        break;
      }
    }
    if (b.id.empty() || repeated) b.id = next_artboard_id(list);
    if (b.name.empty()) b.name = next_artboard_name(list);
    list.push_back(std::move(b));
  }

  const std::vector<Artboard> old = artboards(scene.root());
  const std::size_t old_current = current_artboard_index(scene.root());

  // Match by nid first, then by the id the caller passed; each old board once.
  const std::size_t none = static_cast<std::size_t>(-1);
  std::vector<std::size_t> match(list.size(), none);
  std::vector<bool> used(old.size(), false);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].nid == 0) continue;
    for (std::size_t k = 0; k < old.size(); ++k) {
      if (!used[k] && old[k].nid == list[i].nid) {
        match[i] = k;
        used[k] = true;
        break;
      }
    }
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (match[i] != none || passed_ids[i].empty()) continue;
    for (std::size_t k = 0; k < old.size(); ++k) {
      if (!used[k] && old[k].id == passed_ids[i]) {
        match[i] = k;
        used[k] = true;
        break;
      }
    }
  }
  std::vector<bool> changed(list.size(), true);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (match[i] != none && same_rect(list[i], old[match[i]])) changed[i] = false;
  }

  // Overlap resolution.
  if (resolve == ArtboardResolve::MoveGroup) {
    std::vector<Rect> obstacles;
    Rect want, from;
    bool any_changed = false, any_new = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!changed[i]) {
        obstacles.push_back(list[i].rect());
        continue;
      }
      any_changed = true;
      want.unite(list[i].rect());
      if (match[i] == none) {
        any_new = true;
      } else {
        from.unite(old[match[i]].rect());
      }
    }
    if (any_new) from = Rect{};
    if (any_changed && !want.empty()) {
      Rect got = artboard_resolve_move(obstacles, want, from);
      if (!got.empty() && (got.x0 != want.x0 || got.y0 != want.y0)) {
        const double dx = got.x0 - want.x0, dy = got.y0 - want.y0;
        for (std::size_t i = 0; i < list.size(); ++i) {
          if (!changed[i]) continue;
          list[i].x += dx;
          list[i].y += dy;
        }
      }
    }
  } else if (resolve == ArtboardResolve::Auto || resolve == ArtboardResolve::Move) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!changed[i]) continue;
      std::vector<Rect> obstacles;
      for (std::size_t k = 0; k < list.size(); ++k) {
        if (k != i) obstacles.push_back(list[k].rect());
      }
      const Rect want = list[i].rect();
      const Rect from = match[i] == none ? Rect{} : old[match[i]].rect();
      const bool resized = match[i] != none && !same_size(list[i], old[match[i]]);
      const Rect got = resolve == ArtboardResolve::Auto && resized
                           ? artboard_resolve_resize(obstacles, want, from)
                           : artboard_resolve_move(obstacles, want, from);
      const double w = got.x1 - got.x0, h = got.y1 - got.y0;
      if (w > 0 && h > 0) {
        list[i].x = got.x0;
        list[i].y = got.y0;
        list[i].width = w;
        list[i].height = h;
      }
    }
  }

  // Carries.
  const ArtboardArtworkHook hook = current_hook();
  std::vector<ArtboardCarry> carries;
  if (carry && hook) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Artboard& b = list[i];
      if (b.source_index >= 0 && static_cast<std::size_t>(b.source_index) < old.size()) {
        const Artboard& src = old[static_cast<std::size_t>(b.source_index)];
        carries.push_back({src.rect(), b.x - src.x, b.y - src.y, true});
      } else if (match[i] != none) {
        const Artboard& src = old[match[i]];
        const bool moved = b.x != src.x || b.y != src.y;
        if (moved && (resolve != ArtboardResolve::Auto || same_size(b, src))) {
          carries.push_back({src.rect(), b.x - src.x, b.y - src.y, false});
        }
      }
    }
  }

  // Nothing to do.
  if (old_current == current && old.size() == list.size()) {
    bool same = true;
    for (std::size_t i = 0; i < list.size() && same; ++i) {
      const Artboard& a = list[i];
      const Artboard& b = old[i];
      same = a.name == b.name && same_rect(a, b) && a.extra_attrs == b.extra_attrs;
    }
    if (same) return false;
  }
  // Only the implicit board: writing it would restate the default.
  if (list.size() == 1 && !has_artboard_metadata(scene.root())) {
    const Rect page = root_page_rect(scene.root());
    const double pw = page.empty() ? 0 : page.x1 - page.x0;
    const double ph = page.empty() ? 0 : page.y1 - page.y0;
    const Artboard& b = list[0];
    if (b.x == page.x0 && b.y == page.y0 && b.width == pw && b.height == ph &&
        b.name == "Artboard 1") {
      return false;
    }
  }

  MetadataEntry stored = find_metadata_entry(scene.root(), "artboards");
  const std::uint64_t stored_nid = stored.element ? stored.element->nid : 0;

  Transaction tx = scene.begin(label, false);
  declare_namespace(tx, scene, svg_nid, "xmlns:fnwa", kFenwaNamespace);
  const std::uint64_t meta = ensure_metadata(tx, scene, "artboards");
  if (meta == 0) {
    scene.rollback(tx);
    return false;
  }
  std::size_t position = 0;
  if (stored_nid != 0) {
    if (const Node* m = scene.find(meta)) {
      for (std::size_t k = 0; k < m->children.size(); ++k) {
        if (m->children[k].nid == stored_nid) {
          position = k;
          break;
        }
      }
    }
    tx.remove(stored_nid);
  } else {
    const Node* m = scene.find(meta);
    position = m && !m->children.empty() ? 1 : 0;
  }
  if (tx.insert(meta, position, build_list(list, current)) == 0) {
    scene.rollback(tx);
    return false;
  }
  if (!carries.empty()) {
    hook(scene.root(), tx, carries);
    comments_follow_artboards(scene.root(), tx, carries);
  }
  if (callback && !callback(scene.root(), tx, list)) {
    scene.rollback(tx);
    return false;
  }
  return commit_if_changed(scene, tx);
}

}  // namespace svgscene

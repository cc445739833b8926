// Commit hooks: derived editor data (area-text frames, text wraps, blend steps, diffusion
// anchors) brought up to date inside Scene::commit, through the committing transaction, so the
// derived writes share the undo step of the edit that caused them.
//
// The engine runs the hooks itself; other subsystems plug behaviour into four process-wide slots.
// The application fills them once at start-up, on the main thread, before any document opens,
// and never changes them afterwards, so commits read them without a lock. A hook whose slot is
// empty skips that behaviour.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace svgscene {

class ChangeSet;
class Scene;
class Transaction;
struct Node;

// What the area shape sync callable is told about one area text and its shaped frame.
struct AreaShapeSyncJob {
  std::uint64_t text_nid = 0;
  std::uint64_t shape_nid = 0;
  bool text_changed = false;        // the text's nid is dirty in this transaction
  bool shape_changed = false;       // the frame's nid is dirty in this transaction
  bool text_frame_changed = false;  // the transaction wrote the text's x, y, area or transform
  // The text's values before the transaction; absent when the attribute was absent.
  std::optional<std::string> prev_x;
  std::optional<std::string> prev_y;
  std::optional<std::string> prev_area;
  std::optional<std::string> prev_transform;
};

// The callables write only through the transaction they are given and neither commit nor roll it
// back. Their results are ignored by every hook.
using AreaWrapReflowHook = std::function<bool(Scene&, Transaction&, std::uint64_t text_nid)>;
using AreaShapeSyncHook = std::function<bool(Scene&, Transaction&, const AreaShapeSyncJob&)>;
using DiffusionRefreshHook =
    std::function<bool(Scene&, Transaction&, std::uint64_t host_nid, const Node* previous)>;
using BlendRefreshHook = std::function<bool(Scene&, Transaction&, std::uint64_t group_nid)>;

// Each setter replaces the slot's callable (the old one is destroyed first); an empty callable
// empties the slot.
void set_area_wrap_reflow_hook(AreaWrapReflowHook hook);
void set_area_shape_sync_hook(AreaShapeSyncHook hook);
void set_diffusion_refresh_hook(DiffusionRefreshHook hook);
void set_blend_refresh_hook(BlendRefreshHook hook);
bool area_wrap_reflow_hook_installed();
bool area_shape_sync_hook_installed();
bool diffusion_refresh_hook_installed();
bool blend_refresh_hook_installed();

// The value the attribute `name` of `nid` had before the transaction whose records `set` holds:
// found at the oldest attribute or attribute-list record of that node (nested sets included).
// True with `value` set (empty when the attribute was absent) when such a record exists; false,
// leaving `value` untouched, when the transaction never wrote it.
bool attr_before_tx(const ChangeSet& set, std::uint64_t nid, std::string_view name,
                    std::optional<std::string>& value);

// A reference without its one leading "#".
std::string strip_hash_ref(std::string_view ref);

// A text element carrying both "data-fnwa-area-shape" and "data-fnwa-area".
bool is_area_shape_text(const Node& node);
// Whether the change set wrote an attribute that decides what is an area text (an ordered
// attribute list counts), so a kept answer to "does the document hold one" must be asked again.
bool touches_area_text_attrs(const ChangeSet& set);
// A "g" element with a non-empty "data-fnwa-blendobj".
bool is_blend_group(const Node& node);
// An element with a non-empty "data-fnwa-blendobj-step": a generated step of a blend.
bool is_blend_step(const Node& node);
// An element with a non-empty "data-fnwa-diffuse" or "data-fnwa-diffuse-stroke".
bool has_diffusion(const Node& node);

// The value of `property` as painted: the last declaration of it in `style`, else the attribute
// value, else "".
std::string effective_paint_value(const std::optional<std::string>& style,
                                  const std::optional<std::string>& attribute,
                                  std::string_view property);
// The id that a "url(#id)" paint names; "" for any other paint.
std::string paint_url_id(std::string_view paint);

}  // namespace svgscene

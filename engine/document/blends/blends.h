// Object blends: a "g" marked data-fnwa-blendobj holding source objects and generated steps.
// The commands make, re-step and release blends; the refresh rebuilds a group's steps inside the
// transaction that edited its sources (the scene's blend commit hook calls it).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "blends/blend_steps.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// The answer of the blend commands. Every field is zero or empty when `ok` is false.
struct BlendResult {
  bool ok = false;
  std::uint64_t group = 0;         // 0 for release
  int steps = 0;                   // the setting used (0 = smooth); 0 for release
  int created = 0;                 // steps made; for release the sources released
  std::vector<std::uint64_t> ids;  // the group alone; for release the released sources
};

// A path, rect, circle, ellipse, line, polyline or polygon with at least one segment of geometry
// that is not itself a generated step (a step moved into another blend would be deleted there).
bool blend_source_eligible(const Node& node);

// The step setting: 0 for smooth spacing, else data-fnwa-blendobj-steps truncated (8 when it does
// not read) and clamped to 1..256; -1 for a node that is no blend group.
int blend_group_steps(const Node& node);

// 0 stays 0 (smooth); anything else is clamped to 1..256.
int blend_step_setting(int requested);

bool blend_can_make(const Scene& scene, const std::vector<std::uint64_t>& nids);
// The first nid, in list order, that names a blend group; 0 when none does.
std::uint64_t first_blend_group(const Scene& scene, const std::vector<std::uint64_t>& nids);

// "Make Blend": the eligible nodes, in paint order, move into a new group at the bottom one's
// place. Refused (nothing opened) with fewer than two sources or without an id maker; rolled back
// when no step could be made.
BlendResult blend_make(Scene& scene, const std::vector<std::uint64_t>& nids,
                       const BlendIdMaker& make_id, int steps);
// "Blend Options": a new step setting on the first blend group of the list.
BlendResult blend_set_steps(Scene& scene, const std::vector<std::uint64_t>& nids,
                            const BlendIdMaker& make_id, int steps);
// "Release Blend": every listed blend group gives its sources back to its parent, at its place.
BlendResult blend_release(Scene& scene, const std::vector<std::uint64_t>& nids);

// Records a start anchor (data-fnwa-blendobj-start); a negative index changes nothing.
void set_blend_start(Transaction& tx, std::uint64_t nid, int anchor);

// Opens a transaction under `label`, inserts a new group at (parent, index), moves the objects
// into it in order (each with its anchor, where the parallel list has one, and keeping its place
// on the page) and finishes as finish_blend_edit does without steps: rolled back.
BlendResult make_blend_at(Scene& scene, const std::string& label, std::uint64_t parent,
                          std::size_t index, const std::vector<std::uint64_t>& objects,
                          const std::vector<int>& anchors, const BlendIdMaker& make_id,
                          int setting);

// Regenerates the group's steps and closes the transaction: committed with the group selected
// when a step was made (or in any case with `commit_without_steps`), else rolled back (ok false).
BlendResult finish_blend_edit(Scene& scene, Transaction& tx, std::uint64_t group, int setting,
                              const BlendIdMaker& make_id, bool commit_without_steps);

// Rebuilds the steps of the group inside `tx`; the number created, 0 when the nid is no blend
// group. Never commits.
int blend_refresh(Scene& scene, Transaction& tx, std::uint64_t nid, const BlendIdMaker& make_id);

// Moves the node under `new_parent` at `index` so that its place on the page stays: its transform
// becomes the inverse of the new parent's placement times its old one (kept as it was when the
// new parent cannot be inverted).
void reparent_keep_world(Scene& scene, Transaction& tx, std::uint64_t nid, std::uint64_t new_parent,
                         std::size_t index);

// The attributes of a new group: id, data-fnwa-blendobj="1", then the steps or smooth spacing.
std::vector<std::pair<std::string, std::string>> blend_group_attrs(const std::string& id,
                                                                   int setting);
Node make_blend_group_node(const std::string& id, int setting);

// Fills the scene's blend refresh slot: each due group is refreshed with ids from an allocator
// over the document; the answer is whether a step was made. Called once at start-up.
void install_blend_refresh_hook();

}  // namespace svgscene

// Swatch links in use: applying a swatch to a selection, recolouring everything linked to a
// swatch, dropping links of deleted swatches, and the palette's per-swatch usage counts kept up
// to date from the scene's change log.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/appearance/swatch_library.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// Gives the selection's fill or stroke the swatch colour and links the elements that took it.
// False, without an undo step, for no element, an empty id or a colour that is no paint.
bool swatch_apply(Scene& scene, const std::vector<std::uint64_t>& nids, PaintTarget target,
                  const std::string& id, const std::string& color);
// Recolours every element and text run linked to the swatch; returns the links found.
std::int32_t swatch_update(Scene& scene, const std::string& id, const std::string& color);
// The same recolouring inside the caller's transaction (neither ended nor given a selection), so
// a live preview shows exactly what the update will write; returns the links found.
std::int32_t swatch_update_in_tx(const Scene& scene, Transaction& tx, const std::string& id,
                                 const std::string& color);
// Drops every link to the swatch; colours stay.
bool swatch_delete_refs(Scene& scene, const std::string& id);
// Stores library and tombs and drops the links to the ids, in one undo step.
bool swatch_delete_batch(Scene& scene, const std::string& library_json,
                         const std::string& tombs_json, const std::vector<std::string>& ids);

// Rewrites the "fill" of every stored character-style run linked ("fsw") to the swatch; true
// with the new stored text in `out` when a run changed.
bool char_style_runs_json(std::string_view stored, std::string_view id, std::string_view color,
                          std::string& out);

// Uses of each swatch by elements that are not hidden from usage: a fill link counts once, a
// stroke link once more, unless that paint is a url reference.
class SwatchUsageIndex {
 public:
  struct Entry {
    std::uint64_t parent = 0;
    bool hidden = false;
    bool self_hidden = false;
    std::string fill;
    std::string stroke;
  };

  const std::map<std::string, std::int32_t>& counts() const { return counts_; }
  // 0 nothing done, 1 incremental update, 2 full rebuild.
  std::int32_t last_mode() const { return lastMode_; }

  Entry make_entry(const Node& element, std::uint64_t parent, bool inherited_hidden) const;
  void count_entry(const Entry& entry, int delta);
  void index_subtree(const Node& element, std::uint64_t parent, bool inherited_hidden);
  void rebuild(const Scene& scene);

 private:
  friend bool swatch_usage(SwatchUsageIndex& index, const Scene& scene);
  const Scene* scene_ = nullptr;
  bool valid_ = false;
  std::uint64_t gen_ = 0;
  std::uint64_t structGen_ = 0;
  std::uint64_t root_ = 0;
  std::int32_t lastMode_ = 0;
  std::unordered_map<std::uint64_t, Entry> entries_;
  std::map<std::string, std::int32_t> counts_;
};

// Refreshes the index (incrementally when the change log allows); true when the counts changed.
bool swatch_usage(SwatchUsageIndex& index, const Scene& scene);

}  // namespace svgscene

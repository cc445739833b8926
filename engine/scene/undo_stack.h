// The scene's history: committed change sets, oldest first, with a cursor between the applied
// steps and the redoable ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/change.h"

namespace svgscene {

class UndoStack {
 public:
  std::vector<ChangeSet> steps;
  std::uint64_t cursor = 0;     // steps [0, cursor) are applied
  std::uint64_t cap = 0;        // most steps kept; 0 = unlimited
  std::int64_t clean_mark = 0;  // cursor value of the clean state; -1 when out of reach

  // Bounds the history; the oldest steps (applied or not) are dropped to fit.
  void set_cap(std::uint64_t new_cap);
  // Drops the redoable steps, appends the set and applies the cap. The reference is valid until
  // the stack next changes.
  ChangeSet& push(ChangeSet&& set);
  // Nests the two top steps in one; false (and no change) with fewer than two steps or with
  // redoable steps present. An empty label keeps the newer step's label.
  bool merge_top_two(std::string label);
  // Relabels the applied steps from `index` up; returns how many.
  std::uint64_t relabel_since(std::uint64_t index, const std::string& label);
  // Precondition cursor > 0: moves the cursor down and returns that step.
  ChangeSet& step_undo();
  // Precondition cursor < steps.size(): returns the step at the cursor and moves past it.
  ChangeSet& step_redo();
  // Empties the history; the empty history is clean. The cap stays.
  void reset();

  bool can_undo() const { return cursor > 0; }
  bool can_redo() const { return cursor < steps.size(); }

 private:
  void drop_oldest(std::uint64_t n);
};

}  // namespace svgscene

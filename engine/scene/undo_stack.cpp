#include "scene/undo_stack.h"

#include <utility>

namespace svgscene {

void UndoStack::drop_oldest(std::uint64_t n) {
  if (n == 0) return;
  if (n > steps.size()) n = steps.size();
  steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(n));
  cursor = cursor < n ? 0 : cursor - n;
  clean_mark = (clean_mark < 0 || static_cast<std::uint64_t>(clean_mark) < n)
                   ? -1
                   : clean_mark - static_cast<std::int64_t>(n);
}

void UndoStack::set_cap(std::uint64_t new_cap) {
  cap = new_cap;
  if (cap == 0 || steps.size() <= cap) return;
  drop_oldest(steps.size() - cap);
}

ChangeSet& UndoStack::push(ChangeSet&& set) {
  if (cursor < steps.size()) {
    if (clean_mark >= 0 && cursor < static_cast<std::uint64_t>(clean_mark)) clean_mark = -1;
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(cursor), steps.end());
  }
  steps.push_back(std::move(set));
  cursor = steps.size();
  if (cap != 0 && steps.size() > cap) drop_oldest(steps.size() - cap);
  return steps.back();
}

bool UndoStack::merge_top_two(std::string label) {
  if (steps.size() < 2 || cursor != steps.size()) return false;
  const std::uint64_t old_cursor = cursor;
  auto newer = std::make_unique<ChangeSet>(std::move(steps.back()));
  steps.pop_back();
  auto older = std::make_unique<ChangeSet>(std::move(steps.back()));
  steps.pop_back();

  ChangeSet merged;
  merged.label = label.empty() ? newer->label : std::move(label);
  merged.selection_before = older->selection_before;
  merged.selection_after = newer->selection_after;
  merged.changes.push_back(std::move(older));
  merged.changes.push_back(std::move(newer));
  steps.push_back(std::move(merged));
  cursor = steps.size();

  if (clean_mark >= 0) {
    if (old_cursor == static_cast<std::uint64_t>(clean_mark) + 1) {
      clean_mark = -1;  // the clean state lay between the two merged steps
    } else if (old_cursor == static_cast<std::uint64_t>(clean_mark)) {
      clean_mark = static_cast<std::int64_t>(steps.size());
    }
  }
  return true;
}

std::uint64_t UndoStack::relabel_since(std::uint64_t index, const std::string& label) {
  if (index >= cursor) return 0;
  for (std::uint64_t i = index; i < cursor; ++i) steps[i].label = label;
  return cursor - index;
}

ChangeSet& UndoStack::step_undo() {
  --cursor;
  return steps[cursor];
}

ChangeSet& UndoStack::step_redo() { return steps[cursor++]; }

void UndoStack::reset() {
  steps.clear();
  cursor = 0;
  clean_mark = 0;
}

}  // namespace svgscene

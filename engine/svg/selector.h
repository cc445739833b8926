// Selector matching over the elements of the normaliser's markup scan.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "svg/style_sheet.h"

namespace svgnorm {

// One element of the markup scan; indexes follow document order.
struct ElementInfo {
  std::string local_name;
  std::string id;  // empty for none
  std::set<std::string> classes;
  std::int32_t parent = -1;  // -1 for none; always lower than the element's own index
  // The element's attributes as written (views into the text being normalised), for
  // attribute selectors.
  std::vector<std::pair<std::string_view, std::string_view>> attributes;
};

// Remembers partial results of one selector over one element list across calls, so that
// matching every element of a deep tree does not walk the same ancestors again and again. Use
// one memo per selector and element list; results equal those of the plain search.
class SelectorMemo {
 public:
  // Entries kept at most; beyond it the memo starts afresh, so memory stays bounded.
  static constexpr std::size_t kCapacity = std::size_t{1} << 15;

  void clear() { known_.clear(); }

 private:
  friend bool match_selector(const Selector&, std::int32_t, const std::vector<ElementInfo>&,
                             SelectorMemo&);
  std::unordered_map<std::uint64_t, bool> known_;
};

// Whether the compound matches one element (type, id, classes and attributes; case-sensitive).
bool compound_matches(const CompoundSelector& compound, const ElementInfo& element);

// Whether `selector` matches element `index`. A parent index that is not lower than the
// element's own is treated as no parent.
bool match_selector(const Selector& selector, std::int32_t index,
                    const std::vector<ElementInfo>& elements);
bool match_selector(const Selector& selector, std::int32_t index,
                    const std::vector<ElementInfo>& elements, SelectorMemo& memo);

}  // namespace svgnorm

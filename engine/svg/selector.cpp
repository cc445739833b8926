#include "svg/selector.h"

namespace svgnorm {

namespace {

std::int32_t parent_of(const std::vector<ElementInfo>& elements, std::int32_t index) {
  const std::int32_t parent = elements[static_cast<std::size_t>(index)].parent;
  // A parent always precedes its child; anything else would let the ancestor walk cycle.
  return parent >= 0 && parent < index ? parent : -1;
}

// Two questions are asked during the search, both memoised:
//   Placed(c, e):   compounds 0..c match with compound c at element e;
//   Ancestor(c, e): Placed(c, a) holds for some strict ancestor a of e.
// They are answered with an explicit stack, so neither long selectors nor deep trees recurse.
enum Question : std::uint8_t { kPlaced = 0, kAncestor = 1 };

struct Frame {
  Question question;
  std::uint8_t stage;
  std::size_t compound;
  std::int32_t element;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool attribute_matches(const AttributeSelector& a, std::string_view v) {
  const std::string_view want = a.value;
  switch (a.op) {
    case 0:
      return true;
    case '=':
      return v == want;
    case '^':
      return !want.empty() && v.substr(0, want.size()) == want;
    case '$':
      return !want.empty() && v.size() >= want.size() && v.substr(v.size() - want.size()) == want;
    case '*':
      return !want.empty() && v.find(want) != std::string_view::npos;
    case '|':
      return v == want ||
             (v.size() > want.size() && v.substr(0, want.size()) == want && v[want.size()] == '-');
    case '~': {
      std::size_t i = 0;
      while (i < v.size()) {
        while (i < v.size() && is_blank(v[i])) ++i;
        std::size_t j = i;
        while (j < v.size() && !is_blank(v[j])) ++j;
        if (j > i && v.substr(i, j - i) == want) return true;
        i = j;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace

bool compound_matches(const CompoundSelector& compound, const ElementInfo& element) {
  if (!compound.type_name.empty() && compound.type_name != element.local_name) return false;
  if (!compound.id.empty() && compound.id != element.id) return false;
  for (const std::string& c : compound.classes) {
    if (element.classes.find(c) == element.classes.end()) return false;
  }
  for (const AttributeSelector& a : compound.attributes) {
    const std::string_view* value = nullptr;
    for (const auto& [name, v] : element.attributes)
      if (name == a.name) value = &v;
    if (value == nullptr || !attribute_matches(a, *value)) return false;
  }
  return true;
}

bool match_selector(const Selector& selector, std::int32_t index,
                    const std::vector<ElementInfo>& elements) {
  SelectorMemo memo;
  return match_selector(selector, index, elements, memo);
}

bool match_selector(const Selector& selector, std::int32_t index,
                    const std::vector<ElementInfo>& elements, SelectorMemo& memo) {
  const auto& compounds = selector.compounds;
  if (compounds.empty() || index < 0 || static_cast<std::size_t>(index) >= elements.size()) {
    return false;
  }
  const std::size_t last = compounds.size() - 1;
  if (!compound_matches(compounds[last], elements[static_cast<std::size_t>(index)])) return false;
  if (last == 0) return true;

  const std::uint64_t stride = static_cast<std::uint64_t>(compounds.size()) * 2;
  auto key = [&](const Frame& f) {
    return static_cast<std::uint64_t>(f.element) * stride + f.compound * 2 + f.question;
  };
  auto ask_left_of = [&](std::size_t c, std::int32_t element) -> Frame {
    // What compound c at `element` needs of the compounds to its left.
    if (compounds[c].combinator == '>') {
      return Frame{kPlaced, 0, c - 1, parent_of(elements, element)};
    }
    return Frame{kAncestor, 0, c - 1, element};
  };

  // Only elements with children can be asked about again (as somebody's ancestor); in
  // document order a first child directly follows its parent.
  auto worth_keeping = [&](const Frame& f) {
    const auto next = static_cast<std::size_t>(f.element) + 1;
    return next < elements.size() && elements[next].parent == f.element;
  };
  auto remember = [&](const Frame& f, bool value) {
    if (!worth_keeping(f)) return;
    // A cache, not a record: dropping it costs time, never correctness.
    if (memo.known_.size() >= SelectorMemo::kCapacity) memo.known_.clear();
    memo.known_.emplace(key(f), value);
  };

  // When Ancestor(c, e) fails, no strict ancestor of e can take compound c. Every other try
  // left in this search places the compounds to the right of c higher up, so it would need c
  // above e as well: the whole search fails. This keeps one search linear in the depth.
  std::vector<Frame> stack;
  stack.push_back(ask_left_of(last, index));
  bool answer = false;
  auto finish = [&](const Frame& f, bool value) {
    remember(f, value);
    stack.pop_back();
    answer = value;
  };
  while (!stack.empty()) {
    const Frame f = stack.back();
    if (f.stage == 0) {
      if (f.element < 0) {  // a child combinator above the root: nothing can be placed there
        stack.pop_back();
        answer = false;
        continue;
      }
      auto known = memo.known_.find(key(f));
      if (known != memo.known_.end()) {
        stack.pop_back();
        answer = known->second;
        if (f.question == kAncestor && !answer) return false;
        continue;
      }
      if (f.question == kPlaced) {
        if (!compound_matches(compounds[f.compound],
                              elements[static_cast<std::size_t>(f.element)])) {
          finish(f, false);
        } else if (f.compound == 0) {
          finish(f, true);
        } else {
          stack.back().stage = 1;
          stack.push_back(ask_left_of(f.compound, f.element));
        }
        continue;
      }
      const std::int32_t parent = parent_of(elements, f.element);
      if (parent < 0) {
        remember(f, false);
        return false;
      }
      stack.back().stage = 1;
      stack.push_back(Frame{kPlaced, 0, f.compound, parent});
      continue;
    }
    if (f.question == kAncestor && f.stage == 1 && !answer) {
      // Not at the parent: try further up.
      stack.back().stage = 2;
      stack.push_back(Frame{kAncestor, 0, f.compound, parent_of(elements, f.element)});
      continue;
    }
    // A Placed frame takes its left side's answer; an Ancestor frame gets here only with true
    // (a false one ended the search).
    finish(f, answer);
  }
  return answer;
}

}  // namespace svgnorm

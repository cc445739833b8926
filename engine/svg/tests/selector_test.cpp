#include "svg/selector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace svgnorm {
namespace {

ElementInfo el(std::string name, std::int32_t parent, std::set<std::string> classes = {},
               std::string id = {}) {
  return ElementInfo{std::move(name), std::move(id), std::move(classes), parent, {}};
}

Selector sel(const char* text) {
  Selector s;
  EXPECT_TRUE(parse_selector(text, s)) << text;
  return s;
}

// svg > g.outer > g > rect#r.a ; svg > rect
class SelectorMatch : public ::testing::Test {
 protected:
  std::vector<ElementInfo> tree = {
      el("svg", -1), el("g", 0, {"outer"}), el("g", 1), el("rect", 2, {"a", "b"}, "r"),
      el("rect", 0),
  };
};

TEST_F(SelectorMatch, CompoundsAndCombinators) {
  struct Case {
    const char* selector;
    int element;
    bool match;
  } cases[] = {
      {"*", 0, true},
      {"rect", 3, true},
      {"RECT", 3, false},
      {".A", 3, false},
      {".a.b", 3, true},
      {".a.c", 3, false},
      {"#r", 3, true},
      {"rect#r.a", 3, true},
      {"g rect", 3, true},
      {"g rect", 4, false},
      {"g > rect", 3, true},
      {"svg > rect", 3, false},
      {"svg > rect", 4, true},
      {"svg g > rect", 3, true},
      {"svg > g > rect", 3, false},
      {"svg > g > g > rect", 3, true},
      {".outer rect", 3, true},
      {".outer > rect", 3, false},
      {"svg .outer g rect", 3, true},
      {"g g g rect", 3, false},
      {"svg * rect", 3, true},
      {"svg * rect", 4, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(match_selector(sel(c.selector), c.element, tree), c.match)
        << c.selector << " on element " << c.element;
  }
  EXPECT_FALSE(match_selector(sel("rect"), 99, tree));
  EXPECT_FALSE(match_selector(sel("rect"), -1, tree));
}

TEST_F(SelectorMatch, BadParentIndexesEndTheWalk) {
  tree[1].parent = 3;  // not lower than its own index: treated as no parent
  EXPECT_FALSE(match_selector(sel("svg .outer"), 1, tree));
  EXPECT_TRUE(match_selector(sel("svg rect"), 4, tree));
}

// A chain of nested groups; descendant selectors stay fast and give the plain answer.
TEST(SelectorMatchDeep, NestedDescendantCombinatorsOnADeepChain) {
  std::vector<ElementInfo> chain;
  const int depth = 3000;
  chain.push_back(el("svg", -1));
  for (int i = 1; i < depth; ++i) chain.push_back(el("g", i - 1));
  chain.push_back(el("rect", depth - 1));
  const Selector missing = sel("svg x g g g g g g g rect");
  const Selector present = sel("svg g g g g g g g g rect");
  SelectorMemo memo_missing;
  SelectorMemo memo_present;
  int matched = 0;
  for (int e = 0; e <= depth; ++e) {
    EXPECT_FALSE(match_selector(missing, e, chain, memo_missing));
    matched += match_selector(present, e, chain, memo_present);
  }
  EXPECT_EQ(matched, 1);
  EXPECT_TRUE(match_selector(sel("svg g rect"), depth, chain));
  EXPECT_FALSE(match_selector(sel("svg > g > rect"), depth, chain));

  // Selectors longer than the tree is deep, with and without child combinators.
  std::string longer;
  for (int i = 0; i < 2 * depth; ++i) longer += i % 3 ? "g " : "g > ";
  EXPECT_FALSE(match_selector(sel((longer + "rect").c_str()), depth, chain));
  std::string fits = "svg";
  for (int i = 1; i < depth; ++i) fits += " g";
  EXPECT_TRUE(match_selector(sel((fits + " rect").c_str()), depth, chain));
}

}  // namespace
}  // namespace svgnorm

namespace svgnorm {
namespace {

// The plain search, straight from the definition, to check the memoised one against.
bool plain_match(const Selector& s, std::size_t c, int e, const std::vector<ElementInfo>& els) {
  if (e < 0 || !compound_matches(s.compounds[c], els[static_cast<std::size_t>(e)])) return false;
  if (c == 0) return true;
  int p = els[static_cast<std::size_t>(e)].parent;
  if (s.compounds[c].combinator == '>') return plain_match(s, c - 1, p, els);
  for (; p >= 0; p = els[static_cast<std::size_t>(p)].parent) {
    if (plain_match(s, c - 1, p, els)) return true;
  }
  return false;
}

TEST(SelectorMatchRandom, MemoisedSearchEqualsPlainSearch) {
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  const char* names[] = {"g", "rect", "svg"};
  const char* classes[] = {"a", "b"};
  for (int round = 0; round < 40; ++round) {
    std::vector<ElementInfo> els;
    const int count = 60;
    for (int i = 0; i < count; ++i) {
      std::set<std::string> cls;
      if (next(2)) cls.insert(classes[next(2)]);
      // Mostly deep chains, sometimes siblings.
      const int parent = i == 0 ? -1 : (next(4) ? i - 1 : static_cast<int>(next(i)));
      els.push_back(el(names[next(3)], parent, cls));
    }
    for (int k = 0; k < 30; ++k) {
      std::string text;
      const std::uint32_t parts = 1 + next(4);
      for (std::uint32_t p = 0; p < parts; ++p) {
        if (p > 0) text += next(3) ? " " : " > ";
        text += next(4) ? names[next(3)] : "*";
        if (next(3) == 0) text += std::string(".") + classes[next(2)];
      }
      const Selector s = sel(text.c_str());
      SelectorMemo memo;
      for (int e = 0; e < count; ++e) {
        EXPECT_EQ(match_selector(s, e, els, memo), plain_match(s, s.compounds.size() - 1, e, els))
            << text << " on " << e;
      }
    }
  }
}

}  // namespace
}  // namespace svgnorm

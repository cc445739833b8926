#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

TEST(DocumentOrder, SortsByPreOrderWithStrangersLast) {
  Scene scene(parse("<svg><g id='a'><rect id='b'/></g><circle id='c'/></svg>"));
  const auto nid = [&](const char* id) { return find_element_by_id(scene.root(), id)->nid; };
  const std::uint64_t a = nid("a"), b = nid("b"), c = nid("c");
  const std::uint64_t gone = 999'999, gone2 = 999'998;
  EXPECT_EQ(sort_in_document_order(scene, {gone, c, b, gone2, a}),
            (std::vector<std::uint64_t>{a, b, c, gone, gone2}));
  EXPECT_EQ(sort_by_document_order(scene, {c, a}), (std::vector<std::uint64_t>{a, c}));
}

}  // namespace
}  // namespace svgscene

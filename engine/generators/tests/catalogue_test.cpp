#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "generators/generator.h"

namespace svgscene::gen {
namespace {

TEST(GeneratorCatalogue, TableOrderAndFlags) {
  const auto& list = generator_catalogue();
  ASSERT_EQ(list.size(), 24u);
  EXPECT_EQ(list.front().id, "dot-lattice");
  EXPECT_EQ(list.back().id, "symmetry-tile");
  std::set<std::string> ids;
  int unseeded = 0;
  for (const GeneratorInfo& g : list) {
    ids.insert(g.id);
    if (!g.seeded) {
      ++unseeded;
      EXPECT_EQ(g.id, "phyllotaxis");
    }
    const GeneratorEntry* e = find_generator(g.id);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->draw, nullptr);
    for (const ParamDesc& p : g.params) {
      EXPECT_LE(p.min, p.def) << g.id << " " << p.key;
      EXPECT_GE(p.max, p.def) << g.id << " " << p.key;
      if (p.kind == ParamKind::Enum)
        EXPECT_EQ(p.max + 1, static_cast<double>(p.options.size()));
      else
        EXPECT_TRUE(p.options.empty());
    }
  }
  EXPECT_EQ(ids.size(), 24u);
  EXPECT_EQ(unseeded, 1);
  EXPECT_FALSE(find_generator("honeycomb")->stroked);
  EXPECT_EQ(find_generator("dot-lattice"), find_generator("dot-lattice"));
  EXPECT_EQ(find_generator("Dot-Lattice"), nullptr);
  EXPECT_EQ(find_generator(""), nullptr);
}

TEST(GeneratorCatalogue, ResolveParams) {
  const GeneratorEntry& dots = *find_generator("dot-lattice");
  const ParamList defaults = {
      {"cols", 18}, {"rows", 12}, {"size", 0.5}, {"jitter", 0.3}, {"shape", 0}};
  EXPECT_EQ(resolve_params(dots, {}), defaults);
  EXPECT_EQ(default_params(dots), defaults);

  const struct {
    ParamList supplied;
    const char* key;
    double want;
  } cases[] = {
      {{{"cols", 1000}}, "cols", 80},     {{{"rows", std::nan("")}}, "rows", 12},
      {{{"rows", INFINITY}}, "rows", 12}, {{{"shape", 1.5}}, "shape", 2},
      {{{"shape", 7}}, "shape", 2},       {{{"cols", 2.5}}, "cols", 3},
      {{{"cols", -5}}, "cols", 2},        {{{"cols", 7}, {"cols", 9}}, "cols", 7},
      {{{"size", 0.123}}, "size", 0.123},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(param_value(resolve_params(dots, c.supplied), c.key, -1), c.want) << c.key;
  }
  const ParamList r = resolve_params(dots, {{"bogus", 1}, {"cols", 4}});
  EXPECT_EQ(r.size(), 5u);
  EXPECT_EQ(param_value(r, "bogus", -1), -1);

  ParamList l;
  set_param_value(l, "a", 1);
  set_param_value(l, "b", 2);
  set_param_value(l, "a", 3);
  EXPECT_EQ(l, (ParamList{{"a", 3}, {"b", 2}}));
}

TEST(GeneratorCatalogueJson, LayoutAndStability) {
  const std::string json = generator_catalogue_json();
  EXPECT_EQ(json, generator_catalogue_json());
  EXPECT_EQ(json.rfind("[{\"id\":\"dot-lattice\",\"name\":\"Dot Lattice\",\"category\":\"Grid\","
                       "\"summary\":\"Dots on a rectangular lattice, optionally jittered\","
                       "\"seeded\":true,\"stroked\":false,\"params\":[{\"key\":\"cols\","
                       "\"label\":\"Columns\",\"help\":\"Dots across\",\"kind\":\"int\",\"min\":2,"
                       "\"max\":80,\"step\":1,\"def\":18,\"options\":[]}",
                       0),
            0u);
  EXPECT_NE(json.find("{\"key\":\"shape\",\"label\":\"Shape\",\"help\":\"The figure drawn at each "
                      "node\",\"kind\":\"enum\",\"min\":0,\"max\":2,\"step\":1,\"def\":0,"
                      "\"options\":[\"Circle\",\"Square\",\"Diamond\"]}]}"),
            std::string::npos);
  // Shared line width, its step 0.1 and min 0.2; a maximum of 3000 written whole.
  EXPECT_NE(json.find("\"key\":\"width\",\"label\":\"Line Width\",\"help\":\"Stroke weight of the "
                      "lines, in document units\",\"kind\":\"float\",\"min\":0.2,\"max\":8,"
                      "\"step\":0.1,\"def\":1.2"),
            std::string::npos);
  EXPECT_NE(json.find("\"max\":3000,"), std::string::npos);
  EXPECT_NE(json.find("\"step\":0.0005,"), std::string::npos);
  EXPECT_NE(json.find("\"help\":\"Cells across (rows follow the box's proportions)\""),
            std::string::npos);
  EXPECT_EQ(json.back(), ']');
  EXPECT_EQ(json.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace svgscene::gen

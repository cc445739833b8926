// Whole documents against reference images, with a tolerance: anti-aliasing differs between
// rasterisers, so images are compared by mean difference and by the share of clearly different
// pixels. Each is drawn directly and in parallel tiles. FENWA_DUMP_GOLDEN=DIR writes the direct
// renders there, for making new references.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "canvas/tests/render_test_util.h"
#include "render/scene_renderer.h"
#include "scene/reader.h"

namespace svgscene {
namespace {

using testing_util::compare_images;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Golden : public ::testing::TestWithParam<const char*> {};

TEST_P(Golden, MatchesTheReferenceImage) {
  const std::string base = std::string(FENWA_TEST_DATA) + "/" + GetParam();
  const std::string text = read_text(base + ".svg");
  ASSERT_FALSE(text.empty());
  CairoSurface want(cairo_image_surface_create_from_png((base + ".png").c_str()));
  ASSERT_EQ(cairo_surface_status(want.get()), CAIRO_STATUS_SUCCESS);
  const int w = cairo_image_surface_get_width(want.get());
  const int h = cairo_image_surface_get_height(want.get());

  const Document doc = parse(text);
  SceneRenderer renderer(doc.root);
  const Rect all{0, 0, static_cast<double>(w), static_cast<double>(h)};

  CairoSurface single = make_image_surface(w, h);
  {
    CairoContext cr(cairo_create(single.get()));
    CairoCanvas canvas(cr.get());
    const RenderStats stats = renderer.render_full(&canvas, all);
    EXPECT_EQ(stats.unsupported, 0);
  }
  CairoSurface tiled = make_image_surface(w, h);
  renderer.render_full_parallel(tiled.get(), Mat3{}, all, 3);
  if (const char* dump = std::getenv("FENWA_DUMP_GOLDEN")) {
    const std::string name = std::filesystem::path(GetParam()).filename().string();
    cairo_surface_write_to_png(single.get(), (std::string(dump) + "/" + name + ".png").c_str());
  }

  for (cairo_surface_t* got : {single.get(), tiled.get()}) {
    const auto d = compare_images(want.get(), got, 48);
    EXPECT_TRUE(d.same_size);
    EXPECT_LT(d.mean, 1.5) << GetParam();
    EXPECT_LT(d.bad_fraction, 0.01) << GetParam();
  }
  const auto between = compare_images(single.get(), tiled.get(), 8);
  EXPECT_LT(between.mean, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Documents, Golden,
                         ::testing::Values("render/shapes_strokes", "render/groups_use",
                                           "render/blend_modes", "render/structure_clip",
                                           "paint/gradients", "paint/patterns", "paint/clips_masks",
                                           "paint/markers", "paint/context_order"));

}  // namespace
}  // namespace svgscene

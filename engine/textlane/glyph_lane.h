// The glyph lane: draws glyph instances (one atlas glyph each, placed by an affine transform, with
// a flat premultiplied colour and a rectangular clip) by computing every pixel's coverage from the
// glyph's quadratic curves, so text stays sharp at any zoom without glyph bitmaps. There is no GPU
// here: the per-pixel stage runs in C++ over image rows on all cores, blending source-over into a
// premultiplied ARGB32 image. The instance, uniform and atlas layouts are those a GPU back end
// uploads unchanged; `draw` keeps the "upload" step (copies of the atlas arrays, renewed only when
// the atlas grew or was reset).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "textlane/glyph_atlas.h"

namespace svgscene {
class RowPool;
}

namespace textgpu {

// One glyph to draw. world = (tx + a·em.x + c·em.y, ty + b·em.x + d·em.y).
struct Instance {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  float r = 0, g = 0, bb = 0, alpha = 0;     // premultiplied colour
  float cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;  // world-space clip rectangle
  std::uint32_t slot = 0;                    // glyph record in the atlas
  std::uint32_t slab = 0;                    // draw batch
  std::uint32_t pad0 = 0, pad1 = 0;
};
static_assert(sizeof(Instance) == 72);

// What a GPU back end passes its vertex stage: the world-to-device matrix as three columns of four
// floats, and the target's size in pixels.
struct Uniforms {
  float world_to_device[12] = {};
  float viewport[2] = {};
  float pad0 = 0, pad1 = 0;
};
static_assert(sizeof(Uniforms) == 64);

// An immutable list of instances; `instances` is the buffer (empty: no buffer).
struct GlyphSet {
  std::vector<Instance> instances;
  int count = 0;
};

struct ScissorRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The em-to-device placement of one instance under a world-to-device matrix, as the vertex stage
// computes it (the perspective row is ignored), and its inverse.
struct InstancePlacement {
  float j[4] = {};       // columns: em x and em y in device pixels
  float origin[2] = {};  // device position of the em origin
  float inv[4] = {};     // device offset to em
  bool invertible = false;
};
InstancePlacement place_instance(const Instance& inst, const float matrix[9]);
// The em point the per-pixel stage samples for the pixel whose centre is (px, py).
Float2 em_at(const InstancePlacement& p, float px, float py);
// Uniforms of a world-to-device matrix (9 floats in row order) and a target size.
Uniforms make_uniforms(const float matrix[9], int width, int height);

class GlyphLane {
 public:
  // Rows run on `pool` (null: the engine's shared row pool).
  explicit GlyphLane(svgscene::RowPool* pool = nullptr);
  ~GlyphLane();
  GlyphLane(const GlyphLane&) = delete;
  GlyphLane& operator=(const GlyphLane&) = delete;

  // The CPU lane is ready at once and never fails; the face stays that of a GPU lane.
  bool ready() const;
  bool failed() const;
  std::string error() const;

  // A set holding a copy of the instances; an empty list gives an empty set.
  std::shared_ptr<const GlyphSet> make_set(std::vector<Instance> instances) const;

  // Draws instances [first, first + count) of the set (clamped to the set) into `target`, an
  // ARGB32 image surface, over a viewport of width × height pixels. `matrix`: 9 floats in row
  // order mapping world to target pixels; `scissor` limits the pixels touched (null: all).
  // Returns whether a pass ran; false for an empty set or range, a bad target or an empty
  // scissor.
  bool draw(const GlyphSet* set, int first, int count, cairo_surface_t* target, int width,
            int height, const float matrix[9], const ScissorRect* scissor);
  // The whole set, without scissor.
  bool draw_and_commit(const GlyphSet* set, cairo_surface_t* target, int width, int height,
                       const float matrix[9]);

  GlyphAtlas& atlas() { return atlas_; }
  const GlyphAtlas& atlas() const { return atlas_; }

  std::uint64_t passes = 0;
  std::uint64_t glyphs_drawn = 0;
  std::uint64_t uploads = 0;

 private:
  struct Impl;
  void upload();

  std::shared_ptr<Impl> impl_;
  GlyphAtlas atlas_;
};

}  // namespace textgpu

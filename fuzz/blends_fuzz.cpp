// Documents with random blend attributes, geometry and paints, edited and committed through the
// installed blend refresh hook, and the appearance-to-artwork commands on random filters,
// colours and opacities: never a crash or a hang, and never more than 256 steps between two
// sources of a blend.
//
// Input: 4 parameter bytes, then the document's body (wrapped in an svg element).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "artwork_ops/crop_marks.h"
#include "artwork_ops/expand_appearance.h"
#include "artwork_ops/flatten_transparency.h"
#include "blends/blend_tool.h"
#include "blends/blends.h"
#include "scene/commit_hooks.h"
#include "scene/id_allocator.h"
#include "scene/reader.h"
#include "scene/scene.h"

namespace {

using namespace svgscene;

// Each pair of sources may get 256 steps, each inserted by itself: more elements only make runs
// slow without reaching new code.
constexpr std::size_t kMaxElements = 16;

// Between two sources of a blend group there are at most 256 steps.
void check_steps(const Node& root) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && is_blend_group(*n)) {
      int run = 0;
      for (const Node& c : n->children) {
        if (!c.is_element()) continue;
        run = is_blend_step(c) ? run + 1 : 0;
        if (run > kBlendMaxSteps) __builtin_trap();
      }
    }
    for (const Node& c : n->children) stack.push_back(&c);
  }
}

std::vector<std::uint64_t> element_nids(const Node& root) {
  std::vector<std::uint64_t> out;
  std::vector<const Node*> stack{&root};
  while (!stack.empty() && out.size() <= kMaxElements) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) out.push_back(n->nid);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // long inputs only slow the search down
  static const bool installed = (install_blend_refresh_hook(), true);
  (void)installed;
  std::uint8_t p[4] = {};
  for (std::size_t i = 0; i < 4 && i < size; ++i) p[i] = data[i];
  const std::string_view body(reinterpret_cast<const char*>(data) + (size < 4 ? size : 4),
                              size < 4 ? 0 : size - 4);
  Scene scene(parse("<svg xmlns='http://www.w3.org/2000/svg'>" + std::string(body) + "</svg>"));
  const std::vector<std::uint64_t> nids = element_nids(scene.root());
  if (nids.empty() || nids.size() > kMaxElements) return 0;
  IdAllocator ids(scene.root());
  const std::function<std::string()> make_id = [&ids] { return ids.next(); };
  // Mostly few steps, so runs stay quick; now and then past the cap, or smooth (0).
  const int steps = (p[1] & 0x80) ? 300 : static_cast<int>(p[1] % 16) - 4;

  // Edit sources of existing blends: the hook regenerates their steps in the same commit.
  {
    static const char* const kNames[] = {
        "x", "fill", "transform", "opacity", "d", "data-fnwa-blendobj-start", "stroke", "class"};
    static const char* const kValues[] = {"5",          "#00ff00", "scale(2)", "0.3",
                                          "M0 0L10 10", "1",       "red",      "none"};
    Transaction tx = scene.begin("Edit");
    for (std::size_t i = 0; i < nids.size(); ++i) {
      if ((p[0] >> (i % 8)) & 1) {
        tx.set_attr(nids[i], kNames[(p[2] + i) % 8], std::string(kValues[(p[3] + i) % 8]));
      }
    }
    scene.commit(tx);
    check_steps(scene.root());
  }

  // The blend commands on the whole element list.
  blend_can_make(scene, nids);
  const BlendResult made = blend_make(scene, nids, make_id, steps);
  check_steps(scene.root());
  blend_set_steps(scene, nids, make_id, steps / 2);
  check_steps(scene.root());
  if (made.ok) {
    blend_sources_of(scene, made.group);
    blend_release(scene, {made.group});
  }
  std::vector<int> anchors;
  for (std::size_t i = 0; i < nids.size(); ++i) anchors.push_back(static_cast<int>(p[i % 4]) - 4);
  const BlendResult clicked = blend_from_clicks(scene, nids, anchors, make_id, steps);
  check_steps(scene.root());
  if (clicked.ok && nids.size() > 2)
    blend_add_object(scene, clicked.group, nids.back(), 1, make_id);
  check_steps(scene.root());
  for (std::uint64_t nid : nids) blend_anchor_at(scene, nid, {5, 5}, 10);

  // Appearance to artwork on what is left.
  const std::vector<std::uint64_t> now = element_nids(scene.root());
  can_expand_drop_shadows(scene, now);
  expand_appearance(scene, now, make_id);
  can_flatten_transparency(scene, now);
  static const char* const kBackgrounds[] = {"", "#000", "red", "none", "url(#x)"};
  flatten_transparency(scene, element_nids(scene.root()), kBackgrounds[p[2] % 5]);
  make_crop_marks(scene, Rect{0, 0, static_cast<double>(p[3]), 10},
                  p[3] & 1 ? make_id : std::function<std::string()>{});
  release_crop_marks(scene);

  // Everything undoes and redoes.
  while (scene.history.can_undo()) scene.undo();
  while (scene.history.can_redo()) scene.redo();
  check_steps(scene.root());
  return 0;
}

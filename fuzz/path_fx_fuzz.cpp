// Small documents from the reader, a selection and random numbers through every selection
// command of the path operations (roughen, trim, hatch, pattern, round corners, subdivide,
// outline stroke, offset and expand): never a crash or hang; a command that reports success
// leaves exactly one undo step and one that reports nothing leaves none; undoing the step gives
// the document back byte for byte.
//
// Input: an operation byte, a selection byte, 6 number bytes (indices into a table of awkward
// values), then the document text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/path_ops/expand.h"
#include "geometry/path_ops/offset_path.h"
#include "geometry/path_ops/outline_stroke.h"
#include "geometry/path_ops/selection_effects.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"

namespace {

using namespace svgscene;

constexpr double kValues[] = {0,    -1,   1e-30, 1e-4, 0.01,     0.25,     0.5, 0.75,
                              1,    2,    3.5,   10,   45,       100,      1e4, 1e9,
                              1e30, -0.5, -5,    NAN,  INFINITY, -INFINITY};
constexpr std::size_t kValueCount = sizeof kValues / sizeof kValues[0];

void check(bool ok) {
  if (!ok) std::abort();
}

// Runs the command; its report must match the history, and undo must restore the text.
template <typename Command>
void undoable(Scene& scene, bool strict, Command&& command) {
  const std::string before = serialize(scene.doc);
  const std::uint64_t steps = scene.history.cursor;
  const bool ok = command();
  const std::uint64_t added = scene.history.cursor - steps;
  check(added <= 1);
  if (strict) check(added == (ok ? 1u : 0u));
  if (added == 1) {
    scene.undo();
    check(serialize(scene.doc) == before);
  } else {
    check(serialize(scene.doc) == before);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8 || size > 4096) return 0;
  const std::uint8_t op = data[0], sel_seed = data[1];
  double v[6];
  for (int i = 0; i < 6; ++i) v[i] = kValues[data[2 + i] % kValueCount];
  const std::string text(reinterpret_cast<const char*>(data + 8), size - 8);
  Scene scene(parse(text));
  std::vector<std::uint64_t> nids;
  collect_descendant_nids(scene.root(), nids);
  if (nids.size() > 256) return 0;
  std::vector<std::uint64_t> sel;
  for (std::size_t i = 0; i < nids.size(); ++i)
    if ((sel_seed >> (i % 8)) & 1) sel.push_back(nids[i]);
  if (sel_seed & 0x80) sel.push_back(987654321);  // an id no node has
  int counter = 0;
  const IdSource ids = [&] { return "fx" + std::to_string(++counter); };
  const IdSource none;
  const IdSource& next = (op & 0x80) ? none : ids;
  const unsigned seed = data[2];

  switch (op % 11) {
    case 0:
      undoable(scene, true,
               [&] { return roughen_selection(scene, sel, v[0], v[1], seed, next).ok; });
      break;
    case 1:
      undoable(scene, true,
               [&] { return trim_selection(scene, sel, v[0], v[1], data[4] & 1, next).ok; });
      break;
    case 2:
      undoable(scene, true, [&] {
        return hatch_selection(scene, sel, v[0], v[1], v[2], (data[5] & 1) ? "#AB0000" : " none",
                               next)
            .ok;
      });
      break;
    case 3:
      undoable(scene, true, [&] {
        return pattern_along_selection(scene, sel, PatternStamp(data[6] % 5), v[0], v[1], v[2],
                                       StampStyle(data[7] % 3), next)
            .ok;
      });
      break;
    case 4:
      undoable(scene, true, [&] { return round_corners(scene, sel, v[0], next).ok; });
      undoable(scene, true, [&] { return round_corners_selection(scene, sel, v[1]).ok; });
      break;
    case 5:
      undoable(scene, true, [&] { return subdivide_selection(scene, sel, next).ok; });
      break;
    case 6:
      for (std::uint64_t n : sel)
        if (const Node* node = scene.find(n)) outline_eligible(*node);
      undoable(scene, true, [&] { return outline_stroke(scene, sel, next).ok; });
      break;
    case 7: {
      const TextOutliner outliner = [&](const Node&) {
        return std::vector<std::string>{"M0 0H10V10H0Z", "", "M20 0L30 5L20 10Z"};
      };
      const char* joins[] = {"miter", "round", "bevel", "arcs"};
      can_offset_path(scene, sel, true);
      undoable(scene, true, [&] {
        return offset_selection(scene, sel, joins[data[6] % 4], next,
                                (data[7] & 1) ? outliner : TextOutliner(), v[0])
            .ok;
      });
      break;
    }
    case 8:
      undoable(scene, true, [&] {
        return offset_path(scene, sel, v[0], (data[6] & 1) ? "round" : "", next).ok;
      });
      break;
    case 9: {
      const ExpandTextOutliner outliner = [&](Transaction& tx,
                                              const std::vector<std::uint64_t>& texts) {
        for (std::uint64_t t : texts) tx.set_attr(t, "data-outlined", std::string("1"));
        return texts;
      };
      // Blend markers go even when nothing else results: the report cannot predict the step.
      undoable(scene, false, [&] {
        return expand_selection(scene, sel, next, data[6] & 1,
                                (data[7] & 1) ? outliner : ExpandTextOutliner())
            .ok;
      });
      break;
    }
    default: {
      Transaction tx = scene.begin("Preview", true);
      const std::string before = serialize(scene.doc);
      roughen_selection_in_tx(scene, tx, sel, v[0], v[1], seed, data[4] & 1);
      scene.rollback(tx);
      check(serialize(scene.doc) == before);
      break;
    }
  }
  return 0;
}

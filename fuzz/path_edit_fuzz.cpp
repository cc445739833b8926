// Path-data editing from arbitrary bytes: the first 16 bytes choose node indices and parameters,
// the rest is "d" text. Never a crash, a hang or output out of proportion to the input; every
// result reads back completely with the exact count of numbers per command; the editing notation
// of its own output is unchanged; the saving notation reads back within 0.00001.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/path_edit/anchor_delete.h"
#include "geometry/path_edit/anchor_edit.h"
#include "geometry/path_edit/fillets.h"
#include "geometry/path_edit/join_paths.h"
#include "geometry/path_edit/path_cmd.h"
#include "geometry/path_edit/scissors.h"
#include "geometry/path_edit/smooth.h"
#include "geometry/path_edit/subdivide.h"
#include "geometry/path_edit/subpath_edit.h"

namespace {

using svgscene::PathCmd;

std::size_t g_input_size = 0;

void check_counts(const std::vector<PathCmd>& cmds) {
  for (const PathCmd& c : cmds) {
    const int need = svgscene::path_cmd_arg_count(c.cmd);
    if (need < 0 || c.args.size() != static_cast<std::size_t>(need)) __builtin_trap();
  }
}

// A result is complete path data: every command letter it holds becomes one record.
void check_result(const std::string& text) {
  if (text.empty()) return;
  // Numbers may grow to a few hundred characters ("%.5f" of 1e308); nothing else may grow
  // without bound.
  if (text.size() > 2000 * (g_input_size + 64)) __builtin_trap();
  std::size_t letters = 0;
  for (char ch : text) {
    if (((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) && ch != 'e' && ch != 'E') {
      ++letters;
    }
  }
  const std::vector<PathCmd> tokens = svgscene::tokenize_path_d(text);
  if (tokens.size() != letters) __builtin_trap();
  for (const PathCmd& c : tokens) {
    const int need = svgscene::path_cmd_arg_count(c.cmd);
    if (need < 0 || c.args.size() != static_cast<std::size_t>(need)) __builtin_trap();
  }
}

bool small_numbers(const std::vector<PathCmd>& cmds) {
  for (const PathCmd& c : cmds) {
    for (double v : c.args) {
      if (!(std::fabs(v) <= 1e6)) return false;
    }
  }
  return true;
}

void check_save_round_trip(std::string_view d) {
  const std::vector<PathCmd> original = svgscene::parse_path_cmds(d);
  const std::string saved = svgscene::save_d(d);
  check_result(saved);
  if (original.empty() != saved.empty()) __builtin_trap();
  if (!small_numbers(original)) return;
  const std::vector<PathCmd> back = svgscene::parse_path_cmds(saved);
  if (back.size() != original.size()) __builtin_trap();
  for (std::size_t i = 0; i < back.size(); ++i) {
    if (back[i].cmd != original[i].cmd) __builtin_trap();
    for (std::size_t k = 0; k < back[i].args.size(); ++k) {
      const double a = back[i].args[k], b = original[i].args[k];
      if (back[i].cmd == 'A' && k == 2 && a != b) __builtin_trap();
      if (back[i].cmd == 'A' && (k == 3 || k == 4)) {
        if ((a != 0) != (b != 0)) __builtin_trap();
        continue;
      }
      if (!(std::fabs(a - b) <= 0.00001)) __builtin_trap();
    }
  }
}

double pick_double(std::uint8_t b) {
  static const double special[] = {0.0,
                                   -1.0,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(),
                                   1e300,
                                   0.5,
                                   1e-9};
  if (b >= 248) return special[b - 248];
  return (static_cast<int>(b) - 64) / 8.0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t p[16] = {};
  const std::size_t head = size < 16 ? size : 16;
  for (std::size_t i = 0; i < head; ++i) p[i] = data[i];
  const std::string_view d(reinterpret_cast<const char*>(data) + head, size - head);
  g_input_size = d.size();

  const std::vector<PathCmd> cmds = svgscene::parse_path_cmds(d);
  check_counts(cmds);
  check_counts(svgscene::tokenize_path_d(d));
  const std::string edit = svgscene::node_edit_d(d);
  check_result(edit);
  if (svgscene::node_edit_d(edit) != edit) __builtin_trap();
  check_save_round_trip(d);

  const std::int32_t n = static_cast<std::int32_t>(cmds.size());
  auto index = [&](std::uint8_t b) -> std::int32_t {
    if (b >= 250) return static_cast<std::int32_t>(b) - 253;  // -3 .. 2, out of range too
    return n > 0 ? static_cast<std::int32_t>(b % (n + 1)) : 0;
  };
  const std::vector<std::int32_t> idx = {index(p[0]), index(p[1]), index(p[2])};
  const double t = p[3] == 255 ? std::numeric_limits<double>::quiet_NaN() : p[3] / 254.0;
  const double dx = pick_double(p[4]), dy = pick_double(p[5]);
  const double radius = pick_double(p[6]);
  const std::int32_t code = p[7] % 8;
  const std::int32_t handle = p[8] % 4;
  const bool breaking = p[9] & 1;
  const double scale = pick_double(p[10]);

  bool flag = false;
  std::int32_t sel = 0;
  std::vector<std::int32_t> out_idx;
  check_result(svgscene::path_clone_nodes(d, idx, t));
  check_result(svgscene::path_set_segtype(d, idx, code));
  check_result(svgscene::path_corner_anchor(d, idx[0]));
  check_result(svgscene::path_pull_anchor_handles(d, idx[0], dx, dy));
  check_result(svgscene::path_retract_handle(d, idx[1], handle, &flag));
  check_result(svgscene::path_delete_nodes(d, idx, &flag, breaking));
  check_result(svgscene::fillet_corners(d, idx, radius, &out_idx));
  check_result(svgscene::round_corners_whole(d, radius));
  check_result(svgscene::openclose_subpath(d, idx[0], &sel));
  (void)svgscene::reorient_target(d, idx);
  check_result(svgscene::reorient_subpath(d, idx[1], &sel));
  (void)svgscene::closable_open_subpaths(d);
  check_result(svgscene::close_open_subpaths(d));
  check_result(svgscene::close_subpath_at(d, idx[2]));
  check_result(svgscene::join_anchor_points(d, idx[0], idx[1], &sel));
  const double matrix[6] = {pick_double(p[11]), pick_double(p[12]), pick_double(p[13]),
                            pick_double(p[14]), pick_double(p[15]), dx};
  svgscene::JoinEndsInfo info;
  check_result(
      svgscene::join_path_ends(d, idx[0], d, idx[2], (p[9] & 2) ? matrix : nullptr, 0.001, &info));
  check_result(svgscene::subdivide_path_d(d));
  check_result(svgscene::subdivide_path_d(d, idx));
  check_result(svgscene::smooth_anchors(d, idx, &out_idx));
  check_result(svgscene::smooth_path_d(d));

  const svgscene::ScissorsHit hit = svgscene::scissors_nearest_refined(d, dx, dy);
  if (hit.found && (hit.segment < 1 || hit.segment >= n)) __builtin_trap();
  (void)svgscene::scissors_nearest(d, dx, dy);
  const svgscene::ScissorsSplit split = svgscene::scissors_split(d, idx[1], t, scale);
  if (split.ok) {
    check_result(split.first);
    check_result(split.second);
  }
  return 0;
}

#include "geometry/path_edit/subpath_edit.h"

#include <utility>

#include "geometry/path_edit/path_walk.h"

namespace svgscene {

namespace {

using Cmds = std::vector<PathCmd>;

std::vector<std::pair<std::int32_t, std::int32_t>> closable_ranges(const Cmds& cmds) {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  const std::int32_t n = static_cast<std::int32_t>(cmds.size());
  for (std::int32_t s = 0; s < n; ++s) {
    if (cmds[static_cast<std::size_t>(s)].cmd != 'M') continue;
    if (s + 1 >= n || cmds[static_cast<std::size_t>(s) + 1].cmd == 'M') continue;
    std::int32_t e = s + 1;
    bool has_z = false;
    while (e < n && cmds[static_cast<std::size_t>(e)].cmd != 'M') {
      has_z = has_z || cmds[static_cast<std::size_t>(e)].cmd == 'Z';
      ++e;
    }
    if (!has_z) out.emplace_back(s, e - 1);
    s = e - 1;
  }
  return out;
}

void close_range(Cmds& cmds, std::int32_t s, std::int32_t e) {
  PathCmd& last = cmds[static_cast<std::size_t>(e)];
  const Point start = path_cmd_end(cmds[static_cast<std::size_t>(s)]);
  const Point end = path_cmd_end(last);
  if (last.cmd == 'L' && e - s >= 2 && end.x == start.x && end.y == start.y) {
    last = PathCmd{'Z', {}};
  } else {
    cmds.insert(cmds.begin() + e + 1, PathCmd{'Z', {}});
  }
}

}  // namespace

bool closed_ring_of(const Cmds& cmds, std::int32_t node, ClosedRing& ring) {
  const std::int32_t n = static_cast<std::int32_t>(cmds.size());
  if (node < 0 || node >= n || cmds[static_cast<std::size_t>(node)].cmd == 'Z') return false;
  const std::int32_t start = move_at_or_before(cmds, node);
  if (start < 0) return false;
  std::int32_t segments = 0;
  for (std::int32_t k = start + 1; k < n; ++k) {
    const char c = cmds[static_cast<std::size_t>(k)].cmd;
    if (c == 'M') return false;
    if (c == 'Z') {
      if (segments == 0) return false;
      ring.start = start;
      ring.close = k;
      ring.end = k + 1;
      ring.segments = segments;
      const Point last = path_cmd_end(cmds[static_cast<std::size_t>(k) - 1]);
      ring.wraps =
          segments != 1 && same_point(last, path_cmd_end(cmds[static_cast<std::size_t>(start)]));
      ring.anchors = ring.wraps ? segments : segments + 1;
      return true;
    }
    ++segments;
  }
  return false;
}

std::string openclose_subpath(std::string_view d, std::int32_t node, std::int32_t* select) {
  if (select) *select = -1;
  Cmds cmds = parse_path_cmds(d);
  const std::int32_t n = static_cast<std::int32_t>(cmds.size());
  if (n == 0 || node < 0 || node >= n) return {};
  const std::int32_t ref = move_at_or_before(cmds, node);
  std::int32_t next_move = -1;
  bool closed = false;
  for (std::int32_t k = node + 1; k < n; ++k) {
    const char c = cmds[static_cast<std::size_t>(k)].cmd;
    if (c == 'Z') {
      closed = true;
      break;
    }
    if (c == 'M') {
      next_move = k;
      break;
    }
  }
  if (!closed) {
    if (ref < 0) return {};
    const Point p = path_cmd_end(cmds[static_cast<std::size_t>(ref)]);
    if (next_move >= 0) {
      cmds.insert(cmds.begin() + next_move, PathCmd{'Z', {}});
      cmds.insert(cmds.begin() + next_move, make_cmd('L', {p.x, p.y}));
      if (select) *select = next_move + 1;
    } else {
      cmds.push_back(make_cmd('L', {p.x, p.y}));
      cmds.push_back(PathCmd{'Z', {}});
      if (select) *select = n;
    }
    return write_path_cmds(cmds);
  }
  std::int32_t remembered = ref;  // the latest M at or before `node`
  std::int32_t z_at = node + 1;
  if (remembered >= 0 && cmds[static_cast<std::size_t>(node)].cmd != 'M') {
    cmds.erase(cmds.begin() + remembered);
    --z_at;
  }
  for (; z_at < static_cast<std::int32_t>(cmds.size()); ++z_at) {
    if (cmds[static_cast<std::size_t>(z_at)].cmd == 'Z') {
      cmds.erase(cmds.begin() + z_at);
      break;
    }
  }
  if (remembered >= 0 && remembered < static_cast<std::int32_t>(cmds.size())) {
    PathCmd& c = cmds[static_cast<std::size_t>(remembered)];
    const Point p = path_cmd_end(c);
    c = make_cmd('M', {p.x, p.y});
  }
  if (select) *select = 0;
  return write_path_cmds(cmds);
}

std::int32_t reorient_target(std::string_view d, const std::vector<std::int32_t>& selected) {
  if (selected.empty()) return -1;
  const Cmds cmds = parse_path_cmds(d);
  if (cmds.empty()) return -1;
  ClosedRing ring;
  bool found = false;
  for (std::int32_t s : selected) {
    if (closed_ring_of(cmds, s, ring)) {
      found = true;
      break;
    }
  }
  if (!found) return -1;
  std::int32_t best = -1;
  for (std::int32_t s : selected) {
    if (s < ring.start || s >= ring.end) return -1;
  }
  for (std::int32_t s : selected) {
    const std::int32_t k = s - ring.start;
    if (k <= 0 || k >= ring.anchors) continue;
    if (cmds[static_cast<std::size_t>(s)].cmd == 'Z') continue;
    if (k == ring.segments && ring.wraps) continue;
    if (best < 0 || k < best) best = k;
  }
  return best < 0 ? -1 : ring.start + best;
}

std::string reorient_subpath(std::string_view d, std::int32_t node, std::int32_t* select) {
  if (select) *select = -1;
  const Cmds cmds = parse_path_cmds(d);
  if (cmds.empty()) return {};
  ClosedRing ring;
  if (!closed_ring_of(cmds, node, ring)) return {};
  const std::int32_t k = node - ring.start;
  if (node < ring.start || node >= ring.end || cmds[static_cast<std::size_t>(node)].cmd == 'Z' ||
      k == 0 || (k == ring.segments && ring.wraps) || !(k > 0 && k < ring.anchors)) {
    return {};
  }
  auto cmd = [&](std::int32_t i) -> const PathCmd& { return cmds[static_cast<std::size_t>(i)]; };
  Cmds out(cmds.begin(), cmds.begin() + ring.start);
  const Point p = path_cmd_end(cmd(node));
  out.push_back(make_cmd('M', {p.x, p.y}));
  const Point old_start = path_cmd_end(cmd(ring.start));
  for (std::int32_t j = k + 1; j <= k + ring.anchors - 1; ++j) {
    const std::int32_t w = j % ring.anchors;
    if (w != 0) {
      out.push_back(cmd(ring.start + w));
    } else if (ring.wraps) {
      out.push_back(cmd(ring.close - 1));
    } else {
      out.push_back(make_cmd('L', {old_start.x, old_start.y}));
    }
  }
  if (cmd(node).cmd != 'L') out.push_back(cmd(node));
  out.push_back(PathCmd{'Z', {}});
  out.insert(out.end(), cmds.begin() + ring.end, cmds.end());
  if (select) *select = ring.start;
  return write_path_cmds(out);
}

std::int32_t closable_open_subpaths(std::string_view d) {
  return static_cast<std::int32_t>(closable_ranges(parse_path_cmds(d)).size());
}

std::string close_open_subpaths(std::string_view d) {
  Cmds cmds = parse_path_cmds(d);
  const auto ranges = closable_ranges(cmds);
  if (ranges.empty()) return {};
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
    close_range(cmds, it->first, it->second);
  return write_path_cmds(cmds);
}

std::string close_subpath_at(std::string_view d, std::int32_t node) {
  Cmds cmds = parse_path_cmds(d);
  for (const auto& [s, e] : closable_ranges(cmds)) {
    if (s <= node && node <= e) {
      close_range(cmds, s, e);
      return write_path_cmds(cmds);
    }
  }
  return {};
}

}  // namespace svgscene

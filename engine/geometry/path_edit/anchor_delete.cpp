#include "geometry/path_edit/anchor_delete.h"

#include <algorithm>

#include "geometry/path_edit/path_cmd.h"
#include "geometry/path_edit/path_walk.h"

namespace svgscene {

namespace {

using Cmds = std::vector<PathCmd>;

// Removes empty and one-segment closed subpaths and stray move-tos. A removal only changes the
// neighbourhood of where it happened, so the scan resumes just above it instead of restarting
// from the end; the outcome is the same as restarting. False when fewer than two commands stay.
bool clean_up(Cmds& cmds) {
  auto letter = [&](std::size_t k) { return cmds[k].cmd; };
  std::size_t k = cmds.size();
  while (k > 0) {
    if (cmds.size() < 2) return false;
    --k;
    if (k >= cmds.size()) k = cmds.size() - 1;
    std::size_t from = 0, count = 0;
    if (letter(k) == 'Z') {
      if (k == 0) break;
      if (letter(k - 1) == 'M') {
        from = k - 1;
        count = 2;
      } else if (k >= 2 && letter(k - 2) == 'M') {
        from = k - 2;
        count = 3;
      }
    } else if (letter(k) == 'M' && k >= 1) {
      if (letter(k - 1) == 'Z' && k + 1 == cmds.size()) {
        from = k;
        count = 1;
      } else if (letter(k - 1) == 'M') {
        from = k - 1;
        count = 1;
      }
    }
    if (count == 0) continue;
    cmds.erase(cmds.begin() + static_cast<std::ptrdiff_t>(from),
               cmds.begin() + static_cast<std::ptrdiff_t>(from + count));
    k = std::min(from + 2, cmds.size());
  }
  return cmds.size() >= 2;
}

std::string delete_joining(Cmds cmds, const std::vector<std::int32_t>& idx, bool* nothing_left) {
  for (std::int32_t k : idx) {
    if (k >= 0 && static_cast<std::size_t>(k) + 1 < cmds.size() &&
        cmds[static_cast<std::size_t>(k) + 1].cmd == 'Z') {
      return {};
    }
  }
  bool handled = false;
  for (auto it = idx.rbegin(); it != idx.rend(); ++it) {
    const std::int32_t k = *it;
    if (k < 0 || static_cast<std::size_t>(k) >= cmds.size()) continue;
    const std::size_t i = static_cast<std::size_t>(k);
    if (cmds[i].cmd == 'Z') continue;
    if (cmds[i].cmd == 'M' && i + 1 < cmds.size()) {
      const Point p = path_cmd_end(cmds[i + 1]);
      cmds[i + 1] = make_cmd('M', {p.x, p.y});
    }
    cmds.erase(cmds.begin() + k);
    handled = true;
  }
  if (!handled) return {};
  if (!clean_up(cmds)) {
    if (nothing_left) *nothing_left = true;
    return {};
  }
  return write_path_cmds(cmds);
}

struct Anchor {
  Point p;
  int arriving = -1;  // index of the command that arrives at it; -1 for none
  bool selected = false;
};

std::string delete_breaking(const Cmds& cmds, const std::vector<std::int32_t>& idx,
                            bool* nothing_left) {
  const std::size_t n = cmds.size();
  Cmds out;
  bool changed = false;
  std::size_t s = 0;
  while (s < n) {
    std::size_t e = s + 1;
    while (e < n && cmds[e].cmd != 'M' && cmds[e - 1].cmd != 'Z') ++e;
    const auto lo = std::lower_bound(idx.begin(), idx.end(), static_cast<std::int32_t>(s));
    const auto hi = std::lower_bound(idx.begin(), idx.end(), static_cast<std::int32_t>(e));
    auto keep_unchanged = [&] { out.insert(out.end(), cmds.begin() + s, cmds.begin() + e); };
    if (lo == hi || cmds[s].cmd != 'M') {
      keep_unchanged();
      s = e;
      continue;
    }
    const bool closed = cmds[e - 1].cmd == 'Z';
    const Point mp = path_cmd_end(cmds[s]);
    std::vector<Anchor> ring;
    int wrap_cmd = -1;  // the last segment that ends on the start point of a closed subpath
    if (!closed) {
      ring.push_back(Anchor{mp, -1, false});
      for (std::size_t k = s + 1; k < e; ++k) {
        ring.push_back(Anchor{path_cmd_end(cmds[k]), static_cast<int>(k), false});
      }
    } else {
      const std::size_t v = e - 2;
      if (same_point(path_cmd_end(cmds[v]), mp)) {
        wrap_cmd = static_cast<int>(v);
        ring.push_back(Anchor{mp, wrap_cmd, false});
        for (std::size_t k = s + 1; k < v; ++k) {
          ring.push_back(Anchor{path_cmd_end(cmds[k]), static_cast<int>(k), false});
        }
      } else {
        ring.push_back(Anchor{mp, -1, false});
        for (std::size_t k = s + 1; k <= v; ++k) {
          ring.push_back(Anchor{path_cmd_end(cmds[k]), static_cast<int>(k), false});
        }
      }
    }
    std::size_t selected = 0;
    for (auto it = lo; it != hi; ++it) {
      const int k = *it;
      Anchor* a = nullptr;
      if (k == static_cast<int>(s) || k == wrap_cmd) {
        a = &ring.front();
      } else if (k > static_cast<int>(s) && static_cast<std::size_t>(k) - s < ring.size() &&
                 ring[static_cast<std::size_t>(k) - s].arriving == k) {
        a = &ring[static_cast<std::size_t>(k) - s];
      }
      if (a && !a->selected) {
        a->selected = true;
        ++selected;
      }
    }
    if (selected == 0) {
      keep_unchanged();
      s = e;
      continue;
    }
    changed = true;
    if (selected == ring.size()) {
      s = e;
      continue;
    }
    std::vector<const Anchor*> run;
    auto end_run = [&] {
      if (run.size() >= 2) {
        out.push_back(make_cmd('M', {run[0]->p.x, run[0]->p.y}));
        for (std::size_t r = 1; r < run.size(); ++r) {
          const Anchor& a = *run[r];
          const PathCmd* arr =
              a.arriving >= 0 ? &cmds[static_cast<std::size_t>(a.arriving)] : nullptr;
          if (arr && arr->cmd != 'M' && arr->cmd != 'Z') {
            out.push_back(*arr);
          } else {
            out.push_back(make_cmd('L', {a.p.x, a.p.y}));
          }
        }
      }
      run.clear();
    };
    const std::size_t count = ring.size();
    std::size_t first = 0;
    if (closed) {
      for (std::size_t r = 0; r < count; ++r) {
        if (!ring[r].selected && ring[(r + count - 1) % count].selected) {
          first = r;
          break;
        }
      }
    }
    for (std::size_t step = 0; step < count; ++step) {
      const Anchor& a = ring[(first + step) % count];
      if (a.selected) {
        end_run();
      } else {
        run.push_back(&a);
      }
    }
    end_run();
    s = e;
  }
  if (!changed) return {};
  if (out.size() < 2) {
    if (nothing_left) *nothing_left = true;
    return {};
  }
  return write_path_cmds(out);
}

}  // namespace

std::string path_delete_nodes(std::string_view d, const std::vector<std::int32_t>& anchors,
                              bool* nothing_left, bool breaking) {
  if (nothing_left) *nothing_left = false;
  Cmds cmds = parse_path_cmds(d);
  if (cmds.empty()) return {};
  if (cmds.size() == 1) {
    if (nothing_left) *nothing_left = true;
    return {};
  }
  std::vector<std::int32_t> idx(anchors);
  std::sort(idx.begin(), idx.end());
  idx.erase(std::unique(idx.begin(), idx.end()), idx.end());
  return breaking ? delete_breaking(cmds, idx, nothing_left)
                  : delete_joining(std::move(cmds), idx, nothing_left);
}

}  // namespace svgscene

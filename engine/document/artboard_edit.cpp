#include "document/artboard_edit.h"

#include <algorithm>
#include <cmath>

namespace svgscene {

namespace {

constexpr double kGap = 40;

bool finite(double v) { return std::isfinite(v); }
bool positive(double v) { return std::isfinite(v) && v > 0; }

void strip_asset_attrs(Artboard& board) {
  auto& extra = board.extra_attrs;
  extra.erase(std::remove_if(extra.begin(), extra.end(),
                             [](const auto& pair) { return pair.first == "data-fnwa-asset"; }),
              extra.end());
}

Artboard new_board(const std::vector<Artboard>& list) {
  Artboard b;
  b.id = next_artboard_id(list);
  b.name = next_artboard_name(list);
  return b;
}

Artboard copy_of(const std::vector<Artboard>& list, std::size_t index) {
  Artboard b = list[index];
  b.nid = 0;
  b.current = false;
  b.id = next_artboard_id(list);
  b.name = next_artboard_name(list);
  b.source_index = static_cast<std::int64_t>(index);
  strip_asset_attrs(b);
  return b;
}

// Where a new board of `width` goes: beside the row of the last board, or (when that would make
// the row longer than a positive limit) at the start of a new row under everything.
void place_beside(const std::vector<Artboard>& list, Artboard& board, double row_limit) {
  Rect u;
  for (const Artboard& b : list) u.unite(b.rect());
  const Artboard& last = list.back();
  double right = u.x0;
  for (const Artboard& b : list) {
    if (std::abs(b.y - last.y) < 0.5) right = std::max(right, b.x + b.width);
  }
  board.x = right + kGap;
  board.y = last.y;
  if (row_limit > 0 && right + kGap + board.width - u.x0 > row_limit) {
    board.x = u.x0;
    board.y = u.y1 + kGap;
  }
}

bool write(Scene& scene, std::vector<Artboard> list, std::size_t current, const std::string& label,
           ArtboardResolve resolve, bool carry = true, const ArtboardCallback& callback = {}) {
  return artboard_set_all(scene, std::move(list), current, label, resolve, carry, callback);
}

}  // namespace

bool artboard_add(Scene& scene, double row_limit) {
  auto list = artboards(scene.root());
  const std::size_t current = current_artboard_index(scene.root());
  Artboard b = new_board(list);
  const Artboard& cur = list[std::min(current, list.size() - 1)];
  b.width = cur.width;
  b.height = cur.height;
  place_beside(list, b, row_limit);
  list.push_back(std::move(b));
  const std::size_t index = list.size() - 1;
  return write(scene, std::move(list), index, "Add Artboard", ArtboardResolve::Auto);
}

bool artboard_add_rect(Scene& scene, double x, double y, double width, double height) {
  if (!positive(width) || !positive(height) || !finite(x) || !finite(y)) return false;
  auto list = artboards(scene.root());
  Artboard b = new_board(list);
  b.x = x;
  b.y = y;
  b.width = width;
  b.height = height;
  list.push_back(std::move(b));
  const std::size_t index = list.size() - 1;
  return write(scene, std::move(list), index, "Add Artboard", ArtboardResolve::Auto);
}

bool artboard_add_sized(Scene& scene, double width, double height, double row_limit,
                        const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& extra_attrs,
                        const std::string& label, const ArtboardCallback& callback) {
  if (!positive(width) || !positive(height)) return false;
  auto list = artboards(scene.root());
  Artboard b = new_board(list);
  if (!name.empty()) b.name = name;
  b.width = width;
  b.height = height;
  b.extra_attrs = extra_attrs;
  place_beside(list, b, row_limit);
  list.push_back(std::move(b));
  const std::size_t index = list.size() - 1;
  return write(scene, std::move(list), index, label, ArtboardResolve::Auto, true, callback);
}

bool artboard_duplicate(Scene& scene, std::size_t index) {
  auto list = artboards(scene.root());
  if (index >= list.size()) return false;
  Artboard copy = copy_of(list, index);
  place_beside(list, copy, 0);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index + 1), std::move(copy));
  return write(scene, std::move(list), index + 1, "Duplicate Artboard", ArtboardResolve::Auto);
}

bool artboard_duplicate_at(Scene& scene, std::size_t index, double x, double y) {
  auto list = artboards(scene.root());
  if (index >= list.size() || !finite(x) || !finite(y)) return false;
  Artboard copy = copy_of(list, index);
  copy.x = x;
  copy.y = y;
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index + 1), std::move(copy));
  return write(scene, std::move(list), index + 1, "Duplicate Artboard", ArtboardResolve::Auto);
}

bool artboard_duplicate_many(Scene& scene, const std::vector<std::size_t>& indices, double dx,
                             double dy) {
  if (indices.empty() || !finite(dx) || !finite(dy)) return false;
  auto list = artboards(scene.root());
  const std::size_t first_copy = list.size();
  for (std::size_t index : indices) {
    if (index >= list.size()) return false;
    Artboard copy = copy_of(list, index);
    copy.x += dx;
    copy.y += dy;
    list.push_back(std::move(copy));
  }
  return write(scene, std::move(list), first_copy, "Duplicate Artboards",
               ArtboardResolve::MoveGroup);
}

bool artboard_delete(Scene& scene, std::size_t index) {
  auto list = artboards(scene.root());
  if (list.size() < 2 || index >= list.size()) return false;
  std::size_t current = current_artboard_index(scene.root());
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  if (index < current) --current;
  current = std::min(current, list.size() - 1);
  return write(scene, std::move(list), current, "Delete Artboard", ArtboardResolve::Auto);
}

bool artboard_rename(Scene& scene, std::size_t index, const std::string& name) {
  auto list = artboards(scene.root());
  if (index >= list.size() || name.empty() || list[index].name == name) return false;
  list[index].name = name;
  return write(scene, std::move(list), current_artboard_index(scene.root()), "Rename Artboard",
               ArtboardResolve::Auto);
}

bool artboard_set_rect(Scene& scene, std::size_t index, double x, double y, double width,
                       double height) {
  if (!positive(width) || !positive(height) || !finite(x) || !finite(y)) return false;
  auto list = artboards(scene.root());
  if (index >= list.size()) return false;
  Artboard& b = list[index];
  if (b.x == x && b.y == y && b.width == width && b.height == height) return false;
  b.x = x;
  b.y = y;
  b.width = width;
  b.height = height;
  return write(scene, std::move(list), current_artboard_index(scene.root()), "Resize Artboard",
               ArtboardResolve::Auto);
}

bool artboard_apply_options(Scene& scene, std::size_t index, const std::string& name, double x,
                            double y, double width, double height, const std::string& label) {
  if (!positive(width) || !positive(height) || !finite(x) || !finite(y)) return false;
  auto list = artboards(scene.root());
  if (index >= list.size()) return false;
  Artboard& b = list[index];
  if (!name.empty()) b.name = name;
  b.x = x;
  b.y = y;
  b.width = width;
  b.height = height;
  return write(scene, std::move(list), current_artboard_index(scene.root()), label,
               ArtboardResolve::Move);
}

bool artboard_set_origin(Scene& scene, std::size_t index, double x, double y) {
  if (!finite(x) || !finite(y)) return false;
  auto list = artboards(scene.root());
  if (index >= list.size()) return false;
  if (list[index].x == x && list[index].y == y) return false;
  list[index].x = x;
  list[index].y = y;
  return write(scene, std::move(list), current_artboard_index(scene.root()), "Move Artboard",
               ArtboardResolve::Auto);
}

bool artboard_move_many(Scene& scene, const std::vector<std::size_t>& indices, double dx,
                        double dy) {
  if (indices.empty() || (dx == 0 && dy == 0) || !finite(dx) || !finite(dy)) return false;
  auto list = artboards(scene.root());
  for (std::size_t index : indices) {
    if (index >= list.size()) return false;
  }
  for (std::size_t index : indices) {
    list[index].x += dx;
    list[index].y += dy;
  }
  return write(scene, std::move(list), current_artboard_index(scene.root()), "Move Artboards",
               ArtboardResolve::MoveGroup);
}

bool artboard_set_current(Scene& scene, std::size_t index) {
  auto list = artboards(scene.root());
  if (index >= list.size() || index == current_artboard_index(scene.root())) return false;
  return write(scene, std::move(list), index, "Artboard", ArtboardResolve::Auto);
}

bool artboard_move(Scene& scene, std::size_t index, int delta) {
  auto list = artboards(scene.root());
  if (delta == 0 || index >= list.size()) return false;
  const auto target = static_cast<std::int64_t>(index) + delta;
  if (target < 0 || target >= static_cast<std::int64_t>(list.size())) return false;
  const auto other = static_cast<std::size_t>(target);
  std::swap(list[index], list[other]);
  std::size_t current = current_artboard_index(scene.root());
  if (current == index) {
    current = other;
  } else if (current == other) {
    current = index;
  }
  return write(scene, std::move(list), current, "Reorder Artboards", ArtboardResolve::Auto);
}

std::vector<Rect> artboard_rearranged_rects(const std::vector<Artboard>& boards,
                                            ArtboardLayout layout, bool right_to_left,
                                            std::size_t count, double spacing) {
  std::vector<Rect> out;
  if (boards.empty()) return out;
  if (!positive(spacing)) spacing = 0;
  const std::size_t n = boards.size();
  const bool grid = layout == ArtboardLayout::gridByRow || layout == ArtboardLayout::gridByColumn;
  const std::size_t e = grid ? std::max<std::size_t>(1, std::min(n, count)) : n;
  const std::size_t lines = (n + e - 1) / e;
  const bool row_major =
      layout == ArtboardLayout::gridByRow || layout == ArtboardLayout::arrangeByRow;
  const std::size_t columns = row_major ? e : lines;
  const std::size_t rows = row_major ? lines : e;
  auto column_of = [&](std::size_t i) { return row_major ? i % e : i / e; };
  auto row_of = [&](std::size_t i) { return row_major ? i / e : i % e; };

  std::vector<double> widths(columns, 0), heights(rows, 0);
  Rect u;
  for (std::size_t i = 0; i < n; ++i) {
    widths[column_of(i)] = std::max(widths[column_of(i)], boards[i].width);
    heights[row_of(i)] = std::max(heights[row_of(i)], boards[i].height);
    u.unite(boards[i].rect());
  }
  const double ox = u.empty() ? 0 : u.x0;
  const double oy = u.empty() ? 0 : u.y0;

  std::vector<double> xs(columns, ox), ys(rows, oy);
  if (right_to_left && layout != ArtboardLayout::arrangeByColumn) {
    for (std::size_t c = columns - 1; c-- > 0;) xs[c] = xs[c + 1] + widths[c + 1] + spacing;
  } else {
    for (std::size_t c = 1; c < columns; ++c) xs[c] = xs[c - 1] + widths[c - 1] + spacing;
  }
  for (std::size_t r = 1; r < rows; ++r) ys[r] = ys[r - 1] + heights[r - 1] + spacing;

  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = xs[column_of(i)], y = ys[row_of(i)];
    out.push_back(Rect{x, y, x + boards[i].width, y + boards[i].height});
  }
  return out;
}

bool artboard_rearrange(Scene& scene, ArtboardLayout layout, bool right_to_left, std::size_t count,
                        double spacing, bool move_artwork) {
  auto list = artboards(scene.root());
  auto rects = artboard_rearranged_rects(list, layout, right_to_left, count, spacing);
  if (rects.size() != list.size()) return false;
  bool moved = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].x != rects[i].x0 || list[i].y != rects[i].y0) moved = true;
    list[i].x = rects[i].x0;
    list[i].y = rects[i].y0;
  }
  if (!moved) return false;
  return write(scene, std::move(list), current_artboard_index(scene.root()), "Rearrange Artboards",
               ArtboardResolve::None, move_artwork);
}

std::int64_t artboard_find_by_attr(const Node& root, const std::string& name,
                                   const std::string& value) {
  if (name.empty() || value.empty()) return -1;
  auto list = artboards(root);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].nid == 0) continue;
    for (const auto& [key, v] : list[i].extra_attrs) {
      if (key != name) continue;
      if (v == value) return static_cast<std::int64_t>(i);
      break;
    }
  }
  return -1;
}

}  // namespace svgscene

#include "document/align.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "document/bounds.h"
#include "scene/transforms.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

struct Record {
  AlignUnit ids;
  Rect box;
  double dx = 0;
  double dy = 0;
};

double width_of(const Rect& r) { return r.empty() ? 0.0 : r.x1 - r.x0; }
double height_of(const Rect& r) { return r.empty() ? 0.0 : r.y1 - r.y0; }

// The union of the ink boxes of the unit's nodes; empty when none contributes.
Rect unit_bounds(const Scene& scene, const AlignUnit& unit) {
  Rect r;
  for (std::uint64_t id : unit) {
    const Node* n = find_node_indexed(scene.root(), id);
    if (!n) continue;
    r.unite(ink_bbox_of(scene.root(), *n));
  }
  return r;
}

// Moves every id of the record by its offset; ids already moved in this call are left alone.
void move_record(Scene& scene, Transaction& tx, const Record& rec,
                 std::unordered_set<std::uint64_t>& moved) {
  if (rec.dx == 0 && rec.dy == 0) return;
  for (std::uint64_t id : rec.ids) {
    if (!moved.insert(id).second) continue;
    translate_node(scene, tx, id, rec.dx, rec.dy);
  }
}

bool horizontal(DistributeType t) {
  const auto v = static_cast<std::int32_t>(t);
  return v == 0 || v == 1 || v == 2 || v == 6;
}

double key_of(const Rect& r, DistributeType t) {
  switch (t) {
    case DistributeType::Left:
    case DistributeType::HGap:
      return r.x0;
    case DistributeType::HCenter:
      return r.x0 + width_of(r) * 0.5;
    case DistributeType::Right:
      return r.x1;
    case DistributeType::Top:
    case DistributeType::VGap:
      return r.y0;
    case DistributeType::VCenter:
      return r.y0 + height_of(r) * 0.5;
    case DistributeType::Bottom:
      return r.y1;
  }
  return r.y0;  // values beyond the table are vertical and keyed like Top
}

// Each id counts once, in the first unit that names it: a later mention would move the node a
// second time. A unit left empty only by this is dropped; a unit given empty stays empty.
std::vector<AlignUnit> dedupe_units(const std::vector<AlignUnit>& units) {
  std::vector<AlignUnit> out;
  std::unordered_set<std::uint64_t> seen;
  for (const AlignUnit& u : units) {
    AlignUnit kept;
    for (std::uint64_t id : u) {
      if (seen.insert(id).second) kept.push_back(id);
    }
    if (kept.empty() && !u.empty()) continue;
    out.push_back(std::move(kept));
  }
  return out;
}

}  // namespace

void translate_node(Scene& scene, Transaction& tx, std::uint64_t nid, double dx, double dy) {
  const Point delta{dx, dy};
  BakeResult r = bake_translate(scene.root(), tx, nid, delta);
  if (r.baked.empty() && !r.live.empty()) prepend_translate(scene.root(), tx, nid, delta);
}

bool align_units(Scene& scene, const std::vector<AlignUnit>& given, AlignEdge edge,
                 AlignRelativeTo relative_to, const Rect& rect, const char* label) {
  if (given.empty()) return false;
  const std::vector<AlignUnit> units = dedupe_units(given);
  std::vector<Record> records;
  for (const AlignUnit& u : units) {
    if (u.empty()) continue;
    Rect b = unit_bounds(scene, u);
    if (b.empty()) continue;
    records.push_back(Record{u, b});
  }
  if (records.empty()) return false;

  const auto e = static_cast<std::int32_t>(edge);
  Rect ref;
  std::size_t key_record = records.size();
  auto rel = static_cast<std::int32_t>(relative_to);
  if (rel > 3) rel = 3;
  if (rel == static_cast<std::int32_t>(AlignRelativeTo::Rect)) {
    ref = Rect{finite_or_zero(rect.x0), finite_or_zero(rect.y0), finite_or_zero(rect.x1),
               finite_or_zero(rect.y1)};
  } else if (rel == 2 || rel == 3) {
    auto measure = [&](const Rect& r) { return e >= 0 && e <= 2 ? width_of(r) : height_of(r); };
    key_record = 0;
    for (std::size_t i = 1; i < records.size(); ++i) {
      const double m = measure(records[i].box);
      const double best = measure(records[key_record].box);
      if (rel == 2 ? m < best : m > best) key_record = i;
    }
    ref = records[key_record].box;
  } else {
    for (const Record& r : records) ref.unite(r.box);
  }

  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i == key_record) continue;
    Record& r = records[i];
    const double w = width_of(r.box);
    const double h = height_of(r.box);
    switch (e) {
      case 0:
        r.dx = ref.x0 - r.box.x0;
        break;
      case 1:
        r.dx = (ref.x1 + ref.x0) * 0.5 - (r.box.x0 + w * 0.5);
        break;
      case 2:
        r.dx = ref.x1 - (r.box.x0 + w);
        break;
      case 3:
        r.dy = ref.y0 - r.box.y0;
        break;
      case 4:
        r.dy = (ref.y1 + ref.y0) * 0.5 - (r.box.y0 + h * 0.5);
        break;
      case 5:
        r.dy = ref.y1 - (r.box.y0 + h);
        break;
      default:
        break;
    }
    r.dx = finite_or_zero(r.dx);
    r.dy = finite_or_zero(r.dy);
  }

  Transaction tx = scene.begin(label ? label : "Align", false);
  std::unordered_set<std::uint64_t> moved;
  for (const Record& r : records) move_record(scene, tx, r, moved);
  const bool changed = !tx.set.changes.empty();
  scene.commit(tx);
  return changed;
}

bool align(Scene& scene, const std::vector<std::uint64_t>& nids, AlignEdge edge,
           AlignRelativeTo relative_to, const Rect& rect) {
  std::vector<AlignUnit> units;
  for (std::uint64_t id : nids) units.push_back({id});
  return align_units(scene, units, edge, relative_to, rect, "Align");
}

bool distribute_units(Scene& scene, const std::vector<AlignUnit>& given, DistributeType type) {
  const std::vector<AlignUnit> units = dedupe_units(given);
  std::vector<Record> records;
  for (const AlignUnit& u : units) {
    if (u.empty()) return false;
    Rect b = unit_bounds(scene, u);
    if (b.empty()) return false;
    records.push_back(Record{u, b});
  }
  if (records.size() < 3) return false;

  // Stable: units with equal keys keep the order they were given in.
  std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
    return key_of(a.box, type) < key_of(b.box, type);
  });
  const bool horiz = horizontal(type);
  const std::size_t n = records.size();
  auto set_offset = [&](Record& r, double v) {
    v = finite_or_zero(v);
    (horiz ? r.dx : r.dy) = v;
  };
  if (type == DistributeType::HGap || type == DistributeType::VGap) {
    auto size = [&](const Rect& r) { return horiz ? width_of(r) : height_of(r); };
    auto start = [&](const Rect& r) { return horiz ? r.x0 : r.y0; };
    auto end = [&](const Rect& r) { return horiz ? r.x1 : r.y1; };
    double total = 0;
    for (const Record& r : records) total += size(r.box);
    const double gap =
        (end(records.back().box) - start(records.front().box) - total) / double(n - 1);
    double cursor = start(records.front().box) + size(records.front().box);
    for (std::size_t i = 1; i + 1 < n; ++i) {
      cursor += gap;
      set_offset(records[i], cursor - start(records[i].box));
      cursor += size(records[i].box);
    }
  } else {
    const double k0 = key_of(records.front().box, type);
    const double kn = key_of(records.back().box, type);
    const double step = (kn - k0) / double(n - 1);
    for (std::size_t i = 1; i + 1 < n; ++i) {
      set_offset(records[i], (k0 + double(i) * step) - key_of(records[i].box, type));
    }
  }

  Transaction tx = scene.begin("Distribute", false);
  std::unordered_set<std::uint64_t> moved;
  for (const Record& r : records) move_record(scene, tx, r, moved);
  const bool changed = !tx.set.changes.empty();
  scene.commit(tx);
  return changed;
}

bool distribute(Scene& scene, const std::vector<std::uint64_t>& nids, DistributeType type) {
  std::vector<AlignUnit> units;
  for (std::uint64_t id : nids) units.push_back({id});
  return distribute_units(scene, units, type);
}

}  // namespace svgscene

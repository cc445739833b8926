#include "document/appearance/arrowheads.h"

#include <algorithm>

#include "scene/attr_labels.h"
#include "scene/node_builders.h"
#include "scene/tree_helpers.h"

namespace svgscene {

namespace {

struct CatalogueRow {
  double w, h, base_w, base_h, ref_inside, ref_extend;
  std::vector<MarkerShape> shapes;
};

MarkerShape filled(std::vector<Point> pts) { return MarkerShape{std::move(pts), true}; }
MarkerShape outline(std::vector<Point> pts, bool closed, bool rounded) {
  return MarkerShape{std::move(pts), closed, 0, 0, 0, true, 8, rounded};
}
MarkerShape disc(double cx, double cy, double r) { return MarkerShape{{}, false, cx, cy, r}; }
MarkerShape ring(double cx, double cy, double r) {
  return MarkerShape{{}, false, cx, cy, r, true, 8, true};
}

// Indexed by type; every value outside 1..13 draws the arrow.
const std::vector<CatalogueRow>& catalogue() {
  static const std::vector<CatalogueRow> rows = {
      {10, 7, 4, 2.8, 10, 0, {filled({{0, 0}, {10, 3.5}, {0, 7}})}},
      {10, 10, 3, 3, 5, 1, {disc(5, 5, 4)}},
      {45, 36, 4.5, 3.6, 44, 0, {outline({{5, 5}, {40, 18}, {5, 31}}, false, true)}},
      {35, 35, 3.5, 3.5, 35, 0, {filled({{0, 2}, {35, 17.5}, {0, 33}})}},
      {40, 40, 4, 4, 39, 0, {outline({{4, 5}, {35, 20}, {4, 35}}, true, true)}},
      {45, 32, 4.5, 3.2, 45, 0, {filled({{0, 0}, {45, 16}, {0, 32}, {12, 16}})}},
      {30, 30, 3, 3, 15, 0, {ring(15, 15, 11)}},
      {26, 26, 2.6, 2.6, 13, 0, {filled({{0, 0}, {26, 0}, {26, 26}, {0, 26}})}},
      {30, 30, 3, 3, 15, 0, {outline({{4, 4}, {26, 4}, {26, 26}, {4, 26}}, true, false)}},
      {34, 34, 3.4, 3.4, 17, 0, {filled({{17, 0}, {34, 17}, {17, 34}, {0, 17}})}},
      {10, 36, 1, 3.6, 5, 0, {filled({{0, 0}, {10, 0}, {10, 36}, {0, 36}})}},
      {24, 36, 2.4, 3.6, 12, 0, {filled({{0, 36}, {14, 0}, {24, 0}, {10, 36}})}},
      {18, 18, 1.8, 1.8, 9, 0, {disc(9, 9, 9)}},
      {50,
       32,
       5,
       3.2,
       50,
       0,
       {filled({{50, 0}, {38, 0}, {22, 16}, {38, 32}, {50, 32}, {34, 16}}),
        filled({{28, 0}, {16, 0}, {0, 16}, {16, 32}, {28, 32}, {12, 16}})}},
  };
  return rows;
}

const CatalogueRow& row_of(MarkerType type) {
  const auto i = static_cast<std::int32_t>(type);
  return catalogue()[i >= 1 && i <= 13 ? i : 0];
}

double anchor_x(const CatalogueRow& row, MarkerPosition position, MarkerAlign align) {
  const double a = align == MarkerAlign::extend ? row.ref_extend : row.ref_inside;
  return position == MarkerPosition::start ? row.w - a : a;
}

constexpr MarkerPosition kPositions[] = {MarkerPosition::start, MarkerPosition::mid,
                                         MarkerPosition::end};
constexpr const char* kNoEligible = "no eligible element (need path/line/polyline/polygon)";

// The frame every marker command shares: eligible elements or an error, one transaction, the
// selection narrowed to what was eligible.
template <typename Visit>
MarkerResult run_marker_command(Scene& scene, const std::vector<std::uint64_t>& nids,
                                const std::string& label, Visit&& visit) {
  MarkerResult r;
  const std::vector<std::uint64_t> eligible = marker_eligible_nids(scene, nids);
  if (eligible.empty()) {
    r.error = kNoEligible;
    return r;
  }
  r.label = label;
  Transaction tx = scene.begin(label, false);
  for (std::uint64_t nid : eligible)
    if (scene.find(nid)) visit(tx, nid, r);
  tx.set_selection(eligible);
  scene.commit(tx);
  r.ok = true;
  return r;
}

}  // namespace

Node build_arrowhead_marker(const std::string& id, MarkerType type, MarkerPosition position,
                            const std::string& color, MarkerAlign align, double scale) {
  const CatalogueRow& row = row_of(type);
  const double f = scale / 100;
  Node marker = make_element(
      "marker",
      {{"id", id},
       {"markerUnits", "strokeWidth"},
       {"orient", "auto"},
       {"viewBox", "0 0 " + format_marker_number(row.w) + " " + format_marker_number(row.h)},
       {"markerWidth", format_marker_number(row.base_w * f)},
       {"markerHeight", format_marker_number(row.base_h * f)},
       {"refY", format_marker_number(row.h * 0.5)},
       {"refX", format_marker_number(anchor_x(row, position, align))}});
  const bool mirror = position == MarkerPosition::start;
  const auto x_of = [&](double x) { return mirror ? row.w - x : x; };
  for (const MarkerShape& shape : row.shapes) {
    std::vector<std::pair<std::string, std::string>> attrs;
    std::string tag;
    if (shape.points.empty()) {
      tag = "circle";
      attrs = {{"cx", format_marker_number(x_of(shape.cx))},
               {"cy", format_marker_number(shape.cy)},
               {"r", format_marker_number(shape.r)}};
    } else {
      tag = "path";
      std::string d;
      for (const Point& p : shape.points)
        d += (d.empty() ? "M" : " L") + format_marker_number(x_of(p.x)) + "," +
             format_marker_number(p.y);
      if (shape.closed) d += " Z";
      attrs = {{"d", d}};
    }
    if (shape.stroked) {
      attrs.insert(attrs.end(), {{"fill", "none"},
                                 {"stroke", color},
                                 {"stroke-width", format_marker_number(shape.stroke_width)},
                                 {"stroke-linejoin", shape.rounded_joins ? "round" : "miter"},
                                 {"stroke-linecap", "round"}});
    } else {
      attrs.emplace_back("fill", color);
    }
    marker.children.push_back(make_empty_element(tag, attrs));
  }
  return marker;
}

std::uint64_t place_arrowhead_marker(Scene& scene, Transaction& tx, std::uint64_t nid,
                                     MarkerPosition position, MarkerType type,
                                     const std::string& color, double scale, MarkerAlign align) {
  const Node* element = scene.find(nid);
  if (!element) return 0;
  std::string own = element->attr("id");
  if (own.empty()) own = "n" + std::to_string(nid);
  const std::string id = std::string(kArrowheadIdPrefix) + markerTypeName(type) + "_" +
                         markerPositionName(position) + "_" + own;
  // Only an earlier marker goes: an element of another kind that happens to bear the id (a
  // group holding the stroke, say) is the user's content.
  if (const Node* old = find_element_by_id(scene.root(), id);
      old && localName(old->tag) == "marker")
    tx.remove(old->nid);
  Node marker = build_arrowhead_marker(id, type, position, color, align, scale);
  const std::uint64_t defs = ensure_defs(scene, tx);
  const Node* d = scene.find(defs);
  const std::uint64_t marker_nid = tx.insert(defs, d ? d->children.size() : 0, std::move(marker));
  tx.set_attr(nid, marker_attr_name(position), "url(#" + id + ")");
  return marker_nid;
}

std::string default_marker_color(const Node& element) {
  const std::string stroke = element.attr("stroke");
  std::string lower = stroke;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return stroke.empty() || lower == "none" ? std::string("#000000") : stroke;
}

MarkerResult set_marker(Scene& scene, const std::vector<std::uint64_t>& nids,
                        MarkerPosition position, const std::optional<MarkerSpec>& spec) {
  const char* attr = marker_attr_name(position);
  return run_marker_command(
      scene, nids, attr_change_label(attr),
      [&](Transaction& tx, std::uint64_t nid, MarkerResult& r) {
        const Node* el = scene.find(nid);
        if (!spec) {
          if (!el->attr(attr).empty()) {
            tx.set_attr(nid, attr, std::nullopt);
            ++r.removed;
          }
          return;
        }
        const std::string color = spec->color.empty() ? default_marker_color(*el) : spec->color;
        double s = marker_scale_of(*el, position);
        if (spec->scale >= 0) {
          const double asked = std::clamp(spec->scale, 10.0, 1000.0);
          if (asked != s)
            tx.set_attr(nid, markerScaleAttrFor(position), format_marker_number(asked));
          s = asked;
        }
        MarkerAlign a = marker_align_of(*scene.find(nid));
        if (spec->align && *spec->align != a) {
          tx.set_attr(nid, "data-fnwa-marker-align",
                      *spec->align == MarkerAlign::extend ? std::optional<std::string>("extend")
                                                          : std::nullopt);
          a = *spec->align;
        }
        if (const std::uint64_t m =
                place_arrowhead_marker(scene, tx, nid, position, spec->type, color, s, a)) {
          r.marker_nids.push_back(m);
          ++r.changed;
        }
      });
}

MarkerResult set_marker_scale(Scene& scene, const std::vector<std::uint64_t>& nids, double percent,
                              std::optional<MarkerPosition> position) {
  // A percent that is no number keeps the default size rather than writing "nan".
  const double p = percent == percent ? std::clamp(percent, 10.0, 1000.0) : 100.0;
  const std::string t = format_marker_number(p);
  const double f = p / 100;
  return run_marker_command(
      scene, nids, "Marker Scale", [&](Transaction& tx, std::uint64_t nid, MarkerResult& r) {
        if (position) {
          const std::string name = markerScaleAttrFor(*position);
          if (scene.find(nid)->attr(name) != t) tx.set_attr(nid, name, t);
        } else {
          if (scene.find(nid)->attr("data-fnwa-marker-scale") != t)
            tx.set_attr(nid, "data-fnwa-marker-scale", t);
          for (MarkerPosition q : kPositions) {
            const std::string name = markerScaleAttrFor(q);
            if (scene.find(nid)->find(name)) tx.set_attr(nid, name, std::nullopt);
          }
        }
        for (MarkerPosition q : kPositions) {
          if (position && *position != q) continue;
          const Node* m = arrowhead_marker_at(scene, *scene.find(nid), q);
          if (!m) continue;
          const std::uint64_t mnid = m->nid;
          const CatalogueRow& row = row_of(marker_type_of(*m));
          tx.set_attr(mnid, "markerWidth", format_marker_number(row.base_w * f));
          tx.set_attr(mnid, "markerHeight", format_marker_number(row.base_h * f));
          r.marker_nids.push_back(mnid);
          ++r.changed;
        }
      });
}

MarkerResult set_marker_align(Scene& scene, const std::vector<std::uint64_t>& nids,
                              MarkerAlign align) {
  return run_marker_command(
      scene, nids, "Arrowhead Align", [&](Transaction& tx, std::uint64_t nid, MarkerResult& r) {
        const Node* el = scene.find(nid);
        const MarkerAlign current = marker_align_of(*el);
        if (align == MarkerAlign::extend) {
          if (current != align) tx.set_attr(nid, "data-fnwa-marker-align", "extend");
        } else if (el->find("data-fnwa-marker-align")) {
          tx.set_attr(nid, "data-fnwa-marker-align", std::nullopt);
        }
        for (MarkerPosition q : kPositions) {
          const Node* m = arrowhead_marker_at(scene, *scene.find(nid), q);
          if (!m) continue;
          MarkerType t = marker_type_of(*m);
          MarkerPosition p = q;
          MarkerType id_type;
          MarkerPosition id_position;
          if (parse_arrowhead_marker_id(m->attr("id"), &id_type, &id_position)) {
            t = id_type;
            p = id_position;
          }
          const std::string ref = format_marker_number(anchor_x(row_of(t), p, align));
          const std::uint64_t mnid = m->nid;
          if (m->attr("refX") != ref) tx.set_attr(mnid, "refX", ref);
          r.marker_nids.push_back(mnid);
          ++r.changed;
        }
      });
}

MarkerSlot capture_marker_slot(const Scene& scene, const Node& element, MarkerPosition position) {
  MarkerSlot slot;
  slot.ref = element.attr(marker_attr_name(position));
  slot.scale = marker_scale_of(element, position);
  if (const Node* m = arrowhead_marker_at(scene, element, position)) {
    slot.type = marker_type_of(*m);
    slot.is_arrowhead = true;
    for (const Node& c : m->children) {
      if (!c.is_element()) continue;
      const std::string fill = c.attr("fill");
      if (!fill.empty() && fill != "none") {
        slot.color = fill;
        break;
      }
      const std::string stroke = c.attr("stroke");
      if (!stroke.empty() && stroke != "none") {
        slot.color = stroke;
        break;
      }
    }
  }
  if (slot.color.empty()) slot.color = default_marker_color(element);
  return slot;
}

void restore_marker_slot(Scene& scene, Transaction& tx, std::uint64_t nid, MarkerPosition position,
                         const MarkerSlot& slot, MarkerAlign align, MarkerResult& result) {
  const char* attr = marker_attr_name(position);
  if (slot.is_arrowhead) {
    if (const std::uint64_t m = place_arrowhead_marker(scene, tx, nid, position, slot.type,
                                                       slot.color, slot.scale, align))
      result.marker_nids.push_back(m);
  } else if (!slot.ref.empty()) {
    tx.set_attr(nid, attr, slot.ref);
  } else if (const Node* n = scene.find(nid); n && n->find(attr)) {
    tx.set_attr(nid, attr, std::nullopt);
  }
}

MarkerResult swap_markers(Scene& scene, const std::vector<std::uint64_t>& nids) {
  MarkerResult r;
  const std::vector<std::uint64_t> eligible = marker_eligible_nids(scene, nids);
  if (eligible.empty()) {
    r.error = kNoEligible;
    return r;
  }
  const bool any = std::any_of(eligible.begin(), eligible.end(), [&](std::uint64_t nid) {
    const Node* n = scene.find(nid);
    return n && (!n->attr("marker-start").empty() || !n->attr("marker-end").empty());
  });
  if (!any) {
    r.error = "no arrowhead to swap";
    return r;
  }
  return run_marker_command(
      scene, eligible, "Swap Arrowheads",
      [&](Transaction& tx, std::uint64_t nid, MarkerResult& res) {
        const Node* el = scene.find(nid);
        const MarkerSlot s = capture_marker_slot(scene, *el, MarkerPosition::start);
        const MarkerSlot e = capture_marker_slot(scene, *el, MarkerPosition::end);
        if (s.ref.empty() && e.ref.empty()) return;
        const MarkerAlign a = marker_align_of(*el);
        if (s.scale != e.scale) {
          tx.set_attr(nid, "data-fnwa-marker-scale-start", format_marker_number(e.scale));
          tx.set_attr(nid, "data-fnwa-marker-scale-end", format_marker_number(s.scale));
        }
        restore_marker_slot(scene, tx, nid, MarkerPosition::start, e, a, res);
        restore_marker_slot(scene, tx, nid, MarkerPosition::end, s, a, res);
        ++res.changed;
      });
}

}  // namespace svgscene

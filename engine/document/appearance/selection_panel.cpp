#include "document/appearance/selection_panel.h"

#include <cmath>
#include <unordered_map>

#include "document/appearance/blend.h"
#include "document/appearance/element_frame.h"
#include "document/appearance/markers.h"
#include "document/appearance/paint_description.h"
#include "document/appearance/paint_summary.h"
#include "document/appearance/panel_text.h"
#include "document/appearance/stroke_attrs.h"
#include "geometry/corners/live_corner_edits.h"
#include "scene/live_corners.h"
#include "scene/scene.h"
#include "scene/shapes.h"
#include "scene/transforms.h"

namespace svgscene {

namespace {

constexpr double kPi = 3.141592653589793;

void key(std::string& out, const char* name) {
  out += ",\"";
  out += name;
  out += "\":";
}

void key_number(std::string& out, const char* name, double v) {
  key(out, name);
  append_fixed_number(out, v);
}

void key_bool(std::string& out, const char* name, bool v) {
  key(out, name);
  out += v ? "true" : "false";
}

void key_text(std::string& out, const char* name, std::string_view v) {
  key(out, name);
  write_json_string(out, v);
}

// The selected elements and their document matrices: through the scene's index when the root
// belongs to a registered scene. Otherwise the first few come from walks of the tree and then
// one walk maps every nid, so that a large selection stays linear in the document's size.
class Resolver {
 public:
  explicit Resolver(const Node& root) : root_(root), indexed_(is_indexed_root(root)) {}

  const Node* element(std::uint64_t nid) {
    const Node* n = nullptr;
    if (indexed_) {
      n = find_node_indexed(root_, nid);
    } else if (!mapped_ && walks_ < kWalks) {
      // One walk gives the node and its ancestors, which its matrix and paints need too.
      ++walks_;
      chain_.clear();
      chain_node_ = nullptr;
      if (find_chain_indexed(root_, nid, chain_)) chain_node_ = n = chain_.back();
    } else {
      build_maps();
      const auto it = first_.find(nid);
      n = it == first_.end() ? nullptr : it->second;
    }
    if (!n) return nullptr;
    if (n->is_element()) return n;
    // The first node with the nid is no element: look for an element that carries it.
    build_maps();
    const auto it = elements_.find(nid);
    return it == elements_.end() ? nullptr : it->second;
  }

  // The path from the root's child down to `e` when the last walk found it, else null.
  const std::vector<const Node*>* chain(const Node& e) const {
    return chain_node_ == &e ? &chain_ : nullptr;
  }

  Mat3 matrix(const Node& e) {
    if (chain_node_ == &e) {
      Mat3 m;
      for (const Node* n : chain_) m = m.mul(local_transform(*n));
      return m;
    }
    if (indexed_ || (!mapped_ && walks_ < kWalks)) {
      ++walks_;
      return absolute_transform(root_, e.nid);
    }
    build_maps();
    // The node the nid names first: the one whose chain absolute_transform composes.
    const auto first = first_.find(e.nid);
    if (first == first_.end() || first->second == &root_) return Mat3{};
    // Climb to the root or to an ancestor whose matrix is known, then compose downwards,
    // keeping each matrix: siblings share their parent's.
    std::vector<const Node*> chain;
    Mat3 m;
    for (const Node* n = first->second; n && n != &root_;) {
      if (const auto known = matrices_.find(n); known != matrices_.end()) {
        m = known->second;
        break;
      }
      chain.push_back(n);
      const auto up = parents_.find(n);
      n = up == parents_.end() ? nullptr : up->second;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      m = m.mul(local_transform(**it));
      matrices_.emplace(*it, m);
    }
    return m;
  }

 private:
  static constexpr int kWalks = 4;

  void build_maps() {
    if (mapped_) return;
    mapped_ = true;
    std::vector<const Node*> stack{&root_};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      first_.emplace(n->nid, n);
      if (n->is_element()) elements_.emplace(n->nid, n);
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
        parents_.emplace(&*it, n);
        stack.push_back(&*it);
      }
    }
  }

  const Node& root_;
  const bool indexed_;
  int walks_ = 0;
  bool mapped_ = false;
  std::unordered_map<std::uint64_t, const Node*> first_;
  std::unordered_map<std::uint64_t, const Node*> elements_;
  std::unordered_map<const Node*, const Node*> parents_;
  std::unordered_map<const Node*, Mat3> matrices_;
  std::vector<const Node*> chain_;
  const Node* chain_node_ = nullptr;
};

std::string text_content(const Node& e) {
  std::string out;
  std::vector<const Node*> stack;
  for (auto it = e.children.rbegin(); it != e.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->type == NodeType::Text) {
      out += n->text;
    } else if (n->is_element()) {
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
  }
  return out;
}

double miter_limit(const Node& e) { return e.num("stroke-miterlimit", 4); }

void write_stroke_align(std::string& out, const StrokeAlignSummary& s) {
  key_text(out, "strokeAlign", s.align);
  key_bool(out, "strokeAlignClosed", s.closed);
}

// The arrowhead values of one eligible element.
struct MarkerValues {
  std::string start;
  std::string end;
  double start_scale = 0;
  double end_scale = 0;
  MarkerAlign align = MarkerAlign::inside;
};

MarkerValues marker_values(const Node& e) {
  return {marker_type_name_at(e, MarkerPosition::start),
          marker_type_name_at(e, MarkerPosition::end), marker_scale_of(e, MarkerPosition::start),
          marker_scale_of(e, MarkerPosition::end), marker_align_of(e)};
}

void write_marker_values(std::string& out, const std::vector<MarkerValues>& m) {
  key_bool(out, "markerEligible", !m.empty());
  if (m.empty()) return;
  auto same = [&](auto field) {
    for (const MarkerValues& v : m)
      if (!(v.*field == m.front().*field)) return false;
    return true;
  };
  const MarkerValues& v0 = m.front();
  key_text(out, "markerStart", same(&MarkerValues::start) ? v0.start : "mixed");
  key_text(out, "markerEnd", same(&MarkerValues::end) ? v0.end : "mixed");
  const bool start_mixed = !same(&MarkerValues::start_scale);
  if (!start_mixed) key_number(out, "markerScaleStart", v0.start_scale);
  key_bool(out, "markerScaleStart_mixed", start_mixed);
  const bool end_mixed = !same(&MarkerValues::end_scale);
  if (!end_mixed) key_number(out, "markerScaleEnd", v0.end_scale);
  key_bool(out, "markerScaleEnd_mixed", end_mixed);
  const bool one =
      !start_mixed && !end_mixed && v0.start_scale == v0.end_scale && !(v0.start_scale < 0);
  if (one) key_number(out, "markerScale", v0.start_scale);
  key_bool(out, "markerScale_mixed", !one);
  key_text(out, "markerAlign",
           !same(&MarkerValues::align)       ? "mixed"
           : v0.align == MarkerAlign::extend ? "extend"
                                             : "inside");
}

// selection_stroke_align folded one element at a time: the element's own geometry, when it is
// a leaf, is handed back so that its other readers need not read it again.
class AlignFold {
 public:
  void add(const Node& e, PathData* own_geometry) {
    if (localName(e.tag) != "g") {
      *own_geometry = node_geometry(e);
      leaf(e, *own_geometry);
      return;
    }
    std::vector<const Node*> leaves;
    collect_ungrouped(e, leaves);
    for (const Node* l : leaves) leaf(*l, node_geometry(*l));
  }
  StrokeAlignSummary summary() const {
    StrokeAlignSummary s;
    if (!any_) return s;
    s.align = align_;
    s.closed = closed_;
    return s;
  }

 private:
  void leaf(const Node& e, const PathData& geometry) {
    std::string a = stroke_align_of(e);
    if (!any_) {
      any_ = true;
      align_ = std::move(a);
    } else if (align_ != "mixed" && a != align_) {
      align_ = "mixed";
    }
    if (closed_) closed_ = path_closed(geometry);
  }
  bool any_ = false;
  bool closed_ = true;
  std::string align_;
};

// The summary's fill and stroke keys; returns the two mixed flags.
std::pair<bool, bool> write_paint_keys(std::string& out, IdLookup& ids, const Node& root,
                                       const std::vector<const Node*>& list,
                                       const std::vector<const Node*>* chain = nullptr) {
  PaintFold fill;
  PaintFold stroke;
  selection_painted(ids, root, list, fill, stroke, chain);
  bool fill_mixed = fill.mixed;
  if (!fill_mixed) {
    for (const Node* e : list) {
      if (text_fill_mixed(*e)) {
        fill_mixed = true;
        break;
      }
    }
  }
  key_bool(out, "fill_mixed", fill_mixed);
  key_bool(out, "stroke_mixed", stroke.mixed);
  // One element: the text check does not hide a value the fold holds.
  const bool fill_shown = list.size() == 1 ? !fill.mixed : !fill_mixed;
  if (fill.has_value && fill_shown) key_text(out, "fill_painted", fill.value);
  if (stroke.has_value && !stroke.mixed) key_text(out, "stroke_painted", stroke.value);
  return {fill_mixed, stroke.mixed};
}

void write_one(std::string& out, const Node& root, Resolver& resolver, IdLookup& ids, const Node& e,
               bool pathEdit) {
  const std::vector<const Node*> list{&e};
  out += "{\"has_selection\":true,\"multiselected\":0";
  key_text(out, "tagName", pathEdit ? std::string_view("edit_path") : localName(e.tag));
  key_number(out, "opacity", opacity_percent(e));
  key_bool(out, "opacity_mixed", false);
  const Mat3 own = local_transform(e);
  double angle = std::atan2(own.b, own.a) * 180 / kPi;
  if (std::fabs(angle) < 1e-9) angle = 0;
  key_number(out, "angle", angle);
  key_number(out, "blur", blur_std_deviation(ids, e));
  key_text(out, "blend", panel_blend_mode(e));
  key_bool(out, "knockout", knockout_of(e));
  key_bool(out, "knockoutGroup", localName(e.tag) == "g");
  key_text(out, "strokeStyle", stroke_dash_style(e));
  key_text(out, "strokeLinecap", stroke_linecap_of(e));
  key_text(out, "strokeLinejoin", stroke_linejoin_of(e));
  key_number(out, "strokeMiterlimit", miter_limit(e));
  key_bool(out, "strokeMiterlimit_mixed", false);
  write_stroke_align(out, selection_stroke_align(list));
  key_bool(out, "nonScalingStroke", e.attr("vector-effect") == "non-scaling-stroke");
  write_marker_keys(out, list);
  key_bool(out, "pathEdit", pathEdit);
  const bool live = corner_capable(e);
  key_bool(out, "liveCorners", live);
  if (live) {
    const CornerState state = corner_state(e);
    double radius = 0;
    if (!state.anchors.empty()) {
      radius = state.anchors.front().radius;
      for (const CornerAnchor& a : state.anchors) {
        if (!(std::fabs(a.radius - radius) <= 1e-6)) {
          radius = -1;
          break;
        }
      }
    }
    key_number(out, "cornerRadius", radius);
  }
  const auto [fill_mixed, stroke_mixed] = write_paint_keys(out, ids, root, list, resolver.chain(e));
  write_paint_descriptions(out, ids, e, fill_mixed, stroke_mixed);
  key(out, "svg_element");
  write_element_json(out, e);
  const Rect frame = element_frame(root, e, resolver.matrix(e));
  if (!frame.empty()) {
    key(out, "svgElementFrame");
    write_rect_json(out, frame);
    key_number(out, "path_x", std::round(frame.x0));
    key_number(out, "path_y", std::round(frame.y0));
  }
  if (localName(e.tag) == "text") {
    const std::string content = text_content(e);
    if (!content.empty()) key_text(out, "textContent", content);
  }
  out += '}';
}

// What the several-element form compares, read in one visit of each element so that a large
// selection is read once while its attributes are at hand.
struct Values {
  std::string_view tag;
  double opacity = 0;
  std::string blend;
  bool knockout = false;
  double width = 0;
  std::string dash;
  std::string cap;
  std::string join;
  double miter = 0;
  std::string effect;
};

void write_many(std::string& out, const Node& root, Resolver& resolver, IdLookup& ids,
                const std::vector<const Node*>& list) {
  const Node& first = *list.front();
  std::vector<Values> values;
  values.reserve(list.size());
  std::vector<MarkerValues> markers;
  AlignFold align;
  bool same_tag = true;
  for (const Node* e : list) same_tag = same_tag && localName(e->tag) == localName(first.tag);
  out.reserve(list.size() * 256);
  out += "{\"has_selection\":true,\"multiselected\":";
  out += std::to_string(list.size());
  key_number(out, "blur", same_tag ? blur_std_deviation(ids, first) : 0.0);
  key(out, "svgMultiElements");
  out += '[';
  Rect frames;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Node& e = *list[i];
    Values v;
    v.tag = localName(e.tag);
    v.opacity = opacity_percent(e);
    v.blend = panel_blend_mode(e);
    v.knockout = knockout_of(e);
    v.width = e.num("stroke-width", 0);
    v.dash = stroke_dash_style(e);
    v.cap = stroke_linecap_of(e);
    v.join = stroke_linejoin_of(e);
    v.miter = miter_limit(e);
    v.effect = e.attr("vector-effect");
    values.push_back(std::move(v));
    if (marker_eligible(e)) markers.push_back(marker_values(e));
    PathData own_geometry;
    align.add(e, &own_geometry);
    // The drawn outline is the plain geometry unless a live-corner model may apply.
    const Rect box = e.find(kCornersAttr) ? geometry_box(e) : own_geometry.bbox();
    if (i > 0) out += ',';
    write_element_json(out, e, box);
    frames.unite(element_frame(root, e, resolver.matrix(e), &box));
  }
  out += ']';
  auto same = [&](auto field) {
    for (const Values& v : values)
      if (!(v.*field == values.front().*field)) return false;
    return true;
  };
  if (!frames.empty()) {
    key(out, "svgMultiElementsFrame");
    write_rect_json(out, frames);
  }
  const auto [fill_mixed, stroke_mixed] = write_paint_keys(out, ids, root, list);
  write_paint_descriptions(out, ids, first, fill_mixed, stroke_mixed);
  const Values& v0 = values.front();
  if (same(&Values::opacity)) {
    key_number(out, "opacity", v0.opacity);
    key_bool(out, "opacity_mixed", false);
  } else {
    key_bool(out, "opacity_mixed", true);
  }
  key_text(out, "blend", same(&Values::blend) ? v0.blend : "mixed");
  key_bool(out, "knockoutGroup", same_tag && v0.tag == "g");
  if (same(&Values::knockout)) key_bool(out, "knockout", v0.knockout);
  if (same(&Values::width)) {
    key_number(out, "strokeWidth", v0.width);
    key_bool(out, "strokeWidth_mixed", false);
  } else {
    key_bool(out, "strokeWidth_mixed", true);
  }
  if (same(&Values::dash)) key_text(out, "strokeStyle", v0.dash);
  key_text(out, "strokeLinecap", same(&Values::cap) ? v0.cap : "mixed");
  key_text(out, "strokeLinejoin", same(&Values::join) ? v0.join : "mixed");
  if (same(&Values::miter)) {
    key_number(out, "strokeMiterlimit", v0.miter);
    key_bool(out, "strokeMiterlimit_mixed", false);
  } else {
    key_bool(out, "strokeMiterlimit_mixed", true);
  }
  write_stroke_align(out, align.summary());
  if (same(&Values::effect)) key_bool(out, "nonScalingStroke", v0.effect == "non-scaling-stroke");
  write_marker_values(out, markers);
  out += '}';
}

}  // namespace

void write_marker_keys(std::string& out, const std::vector<const Node*>& elements) {
  std::vector<MarkerValues> markers;
  for (const Node* e : elements)
    if (marker_eligible(*e)) markers.push_back(marker_values(*e));
  write_marker_values(out, markers);
}

std::string selected_panel_json(const Node& root, const std::vector<std::uint64_t>& nids,
                                bool pathEdit) {
  Resolver resolver(root);
  std::vector<const Node*> list;
  list.reserve(nids.size());
  for (std::uint64_t nid : nids)
    if (const Node* e = resolver.element(nid)) list.push_back(e);
  if (list.empty()) return "{\"has_selection\":false,\"multiselected\":0}";
  IdLookup ids(root);
  std::string out;
  if (list.size() == 1) {
    write_one(out, root, resolver, ids, *list.front(), pathEdit);
  } else {
    write_many(out, root, resolver, ids, list);
  }
  return out;
}

}  // namespace svgscene

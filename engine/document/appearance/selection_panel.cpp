#include "document/appearance/selection_panel.h"

#include <cmath>
#include <unordered_map>

#include "document/appearance/blend.h"
#include "document/appearance/element_frame.h"
#include "document/appearance/markers.h"
#include "document/appearance/paint_description.h"
#include "document/appearance/paint_summary.h"
#include "document/appearance/panel_text.h"
#include "geometry/corners/live_corner_edits.h"
#include "scene/scene.h"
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
  out += fixed_number_text(v);
}

void key_bool(std::string& out, const char* name, bool v) {
  key(out, name);
  out += v ? "true" : "false";
}

void key_text(std::string& out, const char* name, std::string_view v) {
  key(out, name);
  write_json_string(out, v);
}

// Whether `read` gives the same value for every element (texts byte for byte, numbers exactly,
// a NaN differing from everything); stops at the first difference.
template <typename Read>
bool uniform(const std::vector<const Node*>& list, Read read) {
  const auto first = read(*list.front());
  for (std::size_t i = 1; i < list.size(); ++i)
    if (!(read(*list[i]) == first)) return false;
  if constexpr (std::is_floating_point_v<decltype(first)>) return first == first;
  return true;
}

// The texts of `read` or "mixed".
template <typename Read>
std::string uniform_or_mixed(const std::vector<const Node*>& list, Read read) {
  std::string first = read(*list.front());
  for (std::size_t i = 1; i < list.size(); ++i)
    if (read(*list[i]) != first) return "mixed";
  return first;
}

// The selected elements: through the scene's index; a nid whose first node is no element is
// looked for among the elements once, through one walk for all of them.
class Resolver {
 public:
  explicit Resolver(const Node& root) : root_(root) {}
  const Node* element(std::uint64_t nid) {
    const Node* n = find_node_indexed(root_, nid);
    if (!n) return nullptr;
    if (n->is_element()) return n;
    if (!built_) {
      built_ = true;
      std::vector<const Node*> stack{&root_};
      while (!stack.empty()) {
        const Node* e = stack.back();
        stack.pop_back();
        if (e->is_element()) elements_.emplace(e->nid, e);
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) stack.push_back(&*it);
      }
    }
    const auto it = elements_.find(nid);
    return it == elements_.end() ? nullptr : it->second;
  }

 private:
  const Node& root_;
  bool built_ = false;
  std::unordered_map<std::uint64_t, const Node*> elements_;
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

void write_stroke_align(std::string& out, const std::vector<const Node*>& list) {
  const StrokeAlignSummary s = selection_stroke_align(list);
  key_text(out, "strokeAlign", s.align);
  key_bool(out, "strokeAlignClosed", s.closed);
}

void write_scale_keys(std::string& out, const std::vector<const Node*>& eligible,
                      MarkerPosition position, const char* name, const char* mixed_name,
                      double& value, bool& mixed) {
  mixed = !uniform(eligible, [&](const Node& e) { return marker_scale_of(e, position); });
  value = marker_scale_of(*eligible.front(), position);
  if (!mixed) key_number(out, name, value);
  key_bool(out, mixed_name, mixed);
}

// The summary's fill and stroke keys; returns the two mixed flags.
std::pair<bool, bool> write_paint_keys(std::string& out, IdLookup& ids, const Node& root,
                                       const std::vector<const Node*>& list) {
  PaintFold fill;
  PaintFold stroke;
  selection_painted(ids, root, list, fill, stroke);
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

void write_one(std::string& out, const Node& root, IdLookup& ids, const Node& e, bool pathEdit) {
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
  write_stroke_align(out, list);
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
  const auto [fill_mixed, stroke_mixed] = write_paint_keys(out, ids, root, list);
  write_paint_descriptions(out, ids, e, fill_mixed, stroke_mixed);
  key(out, "svg_element");
  write_element_json(out, e);
  const Rect frame = element_frame(root, e);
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

void write_many(std::string& out, const Node& root, IdLookup& ids,
                const std::vector<const Node*>& list) {
  const Node& first = *list.front();
  out += "{\"has_selection\":true,\"multiselected\":";
  out += std::to_string(list.size());
  const bool same_tag = uniform(list, [](const Node& e) { return localName(e.tag); });
  key_number(out, "blur", same_tag ? blur_std_deviation(ids, first) : 0.0);
  key(out, "svgMultiElements");
  out += '[';
  Rect frames;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ',';
    write_element_json(out, *list[i]);
    frames.unite(element_frame(root, *list[i]));
  }
  out += ']';
  if (!frames.empty()) {
    key(out, "svgMultiElementsFrame");
    write_rect_json(out, frames);
  }
  const auto [fill_mixed, stroke_mixed] = write_paint_keys(out, ids, root, list);
  write_paint_descriptions(out, ids, first, fill_mixed, stroke_mixed);
  if (uniform(list, opacity_percent)) {
    key_number(out, "opacity", opacity_percent(first));
    key_bool(out, "opacity_mixed", false);
  } else {
    key_bool(out, "opacity_mixed", true);
  }
  key_text(out, "blend", uniform_or_mixed(list, panel_blend_mode));
  key_bool(
      out, "knockoutGroup",
      uniform(list, [](const Node& e) { return localName(e.tag); }) && localName(first.tag) == "g");
  if (uniform(list, knockout_of)) key_bool(out, "knockout", knockout_of(first));
  auto width = [](const Node& e) { return e.num("stroke-width", 0); };
  if (uniform(list, width)) {
    key_number(out, "strokeWidth", width(first));
    key_bool(out, "strokeWidth_mixed", false);
  } else {
    key_bool(out, "strokeWidth_mixed", true);
  }
  if (uniform(list, stroke_dash_style)) key_text(out, "strokeStyle", stroke_dash_style(first));
  key_text(out, "strokeLinecap", uniform_or_mixed(list, stroke_linecap_of));
  key_text(out, "strokeLinejoin", uniform_or_mixed(list, stroke_linejoin_of));
  if (uniform(list, miter_limit)) {
    key_number(out, "strokeMiterlimit", miter_limit(first));
    key_bool(out, "strokeMiterlimit_mixed", false);
  } else {
    key_bool(out, "strokeMiterlimit_mixed", true);
  }
  write_stroke_align(out, list);
  auto effect = [](const Node& e) { return e.attr("vector-effect"); };
  if (uniform(list, effect))
    key_bool(out, "nonScalingStroke", effect(first) == "non-scaling-stroke");
  write_marker_keys(out, list);
  out += '}';
}

}  // namespace

void write_marker_keys(std::string& out, const std::vector<const Node*>& elements) {
  std::vector<const Node*> eligible;
  for (const Node* e : elements)
    if (marker_eligible(*e)) eligible.push_back(e);
  key_bool(out, "markerEligible", !eligible.empty());
  if (eligible.empty()) return;
  key_text(out, "markerStart", uniform_or_mixed(eligible, [](const Node& e) {
             return marker_type_name_at(e, MarkerPosition::start);
           }));
  key_text(out, "markerEnd", uniform_or_mixed(eligible, [](const Node& e) {
             return marker_type_name_at(e, MarkerPosition::end);
           }));
  double start = 0;
  double end = 0;
  bool start_mixed = false;
  bool end_mixed = false;
  write_scale_keys(out, eligible, MarkerPosition::start, "markerScaleStart",
                   "markerScaleStart_mixed", start, start_mixed);
  write_scale_keys(out, eligible, MarkerPosition::end, "markerScaleEnd", "markerScaleEnd_mixed",
                   end, end_mixed);
  const bool one = !start_mixed && !end_mixed && start == end && !(start < 0);
  if (one) key_number(out, "markerScale", start);
  key_bool(out, "markerScale_mixed", !one);
  auto align = [](const Node& e) { return marker_align_of(e); };
  key_text(out, "markerAlign",
           !uniform(eligible, align)                         ? "mixed"
           : align(*eligible.front()) == MarkerAlign::extend ? "extend"
                                                             : "inside");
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
    write_one(out, root, ids, *list.front(), pathEdit);
  } else {
    write_many(out, root, ids, list);
  }
  return out;
}

}  // namespace svgscene

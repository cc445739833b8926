#include "freehand/stamped_brush.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "freehand/brush_expand.h"
#include "freehand/brush_stroke.h"
#include "geometry/path_effects.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/transforms.h"
#include "scene/use_bounds.h"

namespace svgscene {

namespace {

const nlohmann::json* member(const nlohmann::json& obj, const char* key) {
  const auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

void read_number(const nlohmann::json& obj, const char* key, double& field) {
  const nlohmann::json* v = member(obj, key);
  if (v != nullptr && v->is_number()) field = v->get<double>();
}

template <typename Enum>
void read_name(const nlohmann::json& obj, const char* key, Enum& field,
               Enum (*from_name)(const std::string&)) {
  const nlohmann::json* v = member(obj, key);
  if (v != nullptr && v->is_string() && !v->get_ref<const std::string&>().empty())
    field = from_name(v->get<std::string>());
}

double segment_distance(const Point& p, const Point& a, const Point& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool is_excluded_container(const Node& node) {
  const std::string_view name = localName(node.tag);
  return name == "defs" || name == "symbol" || name == "clipPath" || name == "mask" ||
         name == "marker" || name == "pattern";
}

}  // namespace

bool definition_json_nesting_ok(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kDefinitionJsonDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

nlohmann::json definition_json_object(std::string_view text) {
  if (text.empty() || !definition_json_nesting_ok(text)) return nlohmann::json::value_t::discarded;
  nlohmann::json obj = nlohmann::json::parse(text, nullptr, false);
  if (!obj.is_object()) return nlohmann::json::value_t::discarded;
  return obj;
}

std::string definition_json_with_box(std::string_view json, const Rect& box) {
  nlohmann::json obj = definition_json_object(json);
  if (!obj.is_object()) return {};
  if (!box.empty()) {
    obj["x"] = box.x0;
    obj["y"] = box.y0;
    obj["w"] = box.x1 - box.x0;
    obj["h"] = box.y1 - box.y0;
  }
  // The default object keeps its keys sorted; non-finite numbers are written as null.
  return obj.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void brush_def_fill_from_json(const nlohmann::json& obj, BrushDef& def) {
  if (!obj.is_object()) return;
  if (const nlohmann::json* list = member(obj, "markups"); list != nullptr && list->is_array()) {
    for (const nlohmann::json& entry : *list)
      if (entry.is_string() && !entry.get_ref<const std::string&>().empty())
        def.markups.push_back(entry.get<std::string>());
  }
  read_name(obj, "space_type", def.space_type, &brush_space_from_name);
  if (const nlohmann::json* v = member(obj, "count"); v != nullptr && v->is_number()) {
    // Limited while still a double: a huge or NaN value has no int.
    const double c = v->get<double>();
    if (!std::isnan(c))
      def.count =
          static_cast<int>(std::clamp(std::trunc(c), double(std::numeric_limits<int>::min()),
                                      double(std::numeric_limits<int>::max())));
  }
  read_number(obj, "adjust_fit", def.adjust_fit);
  read_name(obj, "cycle", def.cycle, &brush_cycle_from_name);
  read_number(obj, "fade_start", def.fade_start);
  read_number(obj, "fade_end", def.fade_end);
  read_name(obj, "rot_style", def.rot_style, &brush_rot_from_name);
  read_number(obj, "rot_step", def.rot_step);
  read_number(obj, "rot_jitter", def.rot_jitter);
  read_number(obj, "rot_center_x", def.rot_center_x);
  read_number(obj, "rot_center_y", def.rot_center_y);
  read_number(obj, "offset_jitter", def.offset_jitter);
  read_number(obj, "scale_jitter", def.scale_jitter);
  read_number(obj, "opacity_jitter", def.opacity_jitter);
  read_number(obj, "size_velocity", def.size_velocity);
  read_number(obj, "opacity_velocity", def.opacity_velocity);
  read_number(obj, "spacing_velocity", def.spacing_velocity);
  if (const nlohmann::json* v = member(obj, "seed"); v != nullptr && v->is_number()) {
    const double s = v->get<double>();
    if (std::isfinite(s) && s >= 0)
      def.seed = static_cast<std::uint32_t>(std::trunc(std::fmod(s, 4294967296.0)));
  }
}

StampedBrushJSON stamped_brush_from_json(std::string_view text) {
  StampedBrushJSON out;
  const nlohmann::json obj = definition_json_object(text);
  if (!obj.is_object()) return out;
  const nlohmann::json* markup = member(obj, "markup");
  if (markup == nullptr || !markup->is_string() || markup->get_ref<const std::string&>().empty())
    return out;
  out.def.markup = markup->get<std::string>();
  read_number(obj, "spacing", out.def.spacing);
  read_number(obj, "scale", out.def.scale);
  if (const nlohmann::json* f = member(obj, "follow"); f != nullptr) {
    if (f->is_boolean()) out.def.follow = f->get<bool>();
    if (f->is_number()) out.def.follow = f->get<double>() != 0;
  }
  brush_def_fill_from_json(obj, out.def);
  if (const nlohmann::json* id = member(obj, "id"); id != nullptr && id->is_string())
    out.id = id->get<std::string>();
  const nlohmann::json* w = member(obj, "w");
  const nlohmann::json* h = member(obj, "h");
  if (w != nullptr && h != nullptr && w->is_number() && h->is_number()) {
    const double wv = w->get<double>(), hv = h->get<double>();
    if (wv > 0 || hv > 0) {
      double x = 0, y = 0;
      read_number(obj, "x", x);
      read_number(obj, "y", y);
      out.hint = Rect{x, y, x + wv, y + hv};
    }
  }
  out.ok = true;
  return out;
}

Rect brush_markup_bounds(std::string_view markup) {
  Rect r;
  if (markup.empty()) return r;
  std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  text += markup;
  text += "</svg>";
  const Document doc = parse(text);
  for (const Node& svg : doc.root.children) {
    if (!svg.is_element() || localName(svg.tag) != "svg") continue;
    const IdMap ids = id_map_of(svg);
    for (const Node& child : svg.children)
      if (child.is_element()) add_subtree_bounds(child, local_transform(child), r, ids, 0);
  }
  return r;
}

bool point_near_path(std::string_view d, std::string_view transform, double x, double y,
                     double distance) {
  if (!(distance > 0) || d.empty()) return false;
  const std::unique_ptr<ArcSampler> sampler = make_arc_sampler(d);
  if (!sampler) return false;
  const Mat3 m = parse_transform(transform);
  const Point p{x, y};
  Point prev = m.apply(sampler->pointAt(0));
  if (std::hypot(prev.x - x, prev.y - y) <= distance) return true;
  const double length = sampler->length();
  if (!(length > 0) || !std::isfinite(length)) return false;
  const double step = std::max(distance / 4, length / 4000);
  for (double s = step;; s += step) {
    const bool last = s >= length;
    const Point next = m.apply(sampler->pointAt(last ? length : s));
    if (segment_distance(p, prev, next) <= distance) return true;
    if (last) break;
    prev = next;
  }
  return false;
}

std::uint64_t pencil_edit_target(const Scene& scene, bool edit_selected, double x, double y,
                                 double distance) {
  if (!edit_selected || scene.selection.size() != 1) return 0;
  const std::uint64_t nid = scene.selection.front();
  const Node* node = scene.find(nid);
  if (node == nullptr || !node->is_element()) return 0;
  const std::string_view name = localName(node->tag);
  const bool is_path = name == "path";
  if (!is_path && !(name == "g" && brush_has_class(*node, "fnwa-brush-stroke"))) return 0;
  for (const Node* up = scene.parent_of(nid); up != nullptr; up = scene.parent_of(up->nid)) {
    if (up->is_element() && (is_excluded_container(*up) || !up->attr("transform").empty()))
      return 0;
    if (up == &scene.root()) break;
  }
  std::string spine;
  if (is_path) {
    spine = node->attr("d");
  } else {
    BrushMeta meta;
    if (brush_meta_read(*node, meta)) spine = meta.spine;
  }
  return point_near_path(spine, node->attr("transform"), x, y, distance) ? nid : 0;
}

BrushVelocity stroke_speed_profile(double zoom, const std::vector<BrushPt>& points,
                                   const std::vector<double>& times) {
  BrushVelocity out;
  const std::size_t n = std::min(points.size(), times.size());
  if (n < 2) return out;
  const double z = zoom > 0 ? zoom : 1;
  std::vector<double> running(n, 0), speed(n, 0);
  double total = 0, last_speed = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const double s = std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    const double dt = times[i] - times[i - 1];
    if (dt > 0) last_speed = z * s / dt;
    speed[i] = last_speed;
    total += s;
    running[i] = total;
  }
  speed[0] = speed[1];
  if (!(total > 0) || !std::isfinite(total)) return out;
  out.positions.resize(n);
  out.values.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    out.positions[i] = running[i] / total;
    const double v = speed[i] / 900;
    out.values[i] = std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
  }
  out.positions.front() = 0;
  out.positions.back() = 1;
  return out;
}

double pencil_linked_opacity(double base, double input, double amount) {
  const double o = std::clamp(input, 0.0, 1.0);
  const double b = base > 0 ? std::min(base, 1.0) : 1;
  const double f = std::max(0.0, 1 - (1 - o) * amount);
  const double r = f * b;
  return std::isnan(r) ? 1 : std::max(r, 0.01);
}

}  // namespace svgscene

#include "geometry/brushes/brush_json.h"

#include <cmath>
#include <cstdio>

#include "jsonlite/jsonlite.h"
#include "scene/path_data.h"
#include "scene/writer.h"

namespace svgscene::brushlib {
namespace {

using jsonlite::Value;

constexpr const char* kDirectionIds[] = {"leftToRight", "rightToLeft", "topToBottom",
                                         "bottomToTop"};
constexpr const char* kScaleIds[] = {"proportional", "stretch", "betweenGuides"};
constexpr const char* kFitIds[] = {"stretch", "addSpace", "approximate"};
constexpr const char* kShapeIds[] = {"roundPoint", "flatPoint", "roundBlunt", "flatBlunt",
                                     "roundCurve", "flatCurve", "roundAngle", "flatAngle",
                                     "roundFan",   "flatFan"};
constexpr const char* kColorizationIds[] = {"none", "tints", "tintsAndShades", "hueShift"};

template <std::size_t N>
const char* id_of(const char* const (&table)[N], std::int32_t i) {
  return i >= 0 && static_cast<std::size_t>(i) < N ? table[i] : table[0];
}

// Only the quote, the backslash and bytes below 0x20 are escaped; every other byte is copied, so
// a name reads back byte for byte.
void json_quote(std::string& out, std::string_view s) {
  out += '"';
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  out += '"';
}

void key(std::string& out, const char* k) {
  out += '"';
  out += k;
  out += "\":";
}

void num(std::string& out, const char* k, double v) {
  out += ',';
  key(out, k);
  out += format_js_number(v);
}

void flag(std::string& out, const char* k, bool v) {
  out += ',';
  key(out, k);
  out += v ? "true" : "false";
}

void id(std::string& out, const char* k, const char* v) {
  out += ',';
  key(out, k);
  out += '"';
  out += v;
  out += '"';
}

void colour(std::string& out, const char* k, const RGB& c) {
  out += ',';
  key(out, k);
  json_quote(out, to_hex(c));
}

void opacity_member(std::string& out, double opacity) {
  if (!(opacity == 1)) num(out, "opacity", opacity);
}

// Recursion follows the art's own depth, which reading caps at 64 levels.
void art_to_json(std::string& out, const ArtNode& art) {
  if (art.kind == 1) {
    out += "{\"k\":\"g\",\"children\":[";
    for (std::size_t i = 0; i < art.children.size(); ++i) {
      if (i > 0) out += ',';
      art_to_json(out, art.children[i]);
    }
    out += ']';
    opacity_member(out, art.opacity);
    out += '}';
    return;
  }
  out += "{\"k\":\"p\",\"d\":";
  json_quote(out, piece_path_d(art.path, true));
  if (art.even_odd) id(out, "fillRule", "evenodd");
  if (art.filled) {
    colour(out, "fill", art.fill);
    if (!(art.fill_opacity == 1)) num(out, "fillOpacity", art.fill_opacity);
  }
  if (art.stroked) {
    colour(out, "stroke", art.stroke);
    num(out, "strokeWidth", art.stroke_width);
    if (!(art.stroke_opacity == 1)) num(out, "strokeOpacity", art.stroke_opacity);
  }
  opacity_member(out, art.opacity);
  out += '}';
}

void art_member(std::string& out, const char* k, const ArtNode& art) {
  out += ',';
  key(out, k);
  art_to_json(out, art);
}

void range_to_json(std::string& out, const char* k, const Range& r) {
  out += ',';
  key(out, k);
  out += '[' + format_js_number(r.min) + ',' + format_js_number(r.max) + ']';
}

void colorization_to_json(std::string& out, const Colorization& c) {
  out += ",\"colorization\":{\"method\":\"";
  out += c.method >= 0 && c.method <= 3 ? kColorizationIds[c.method] : "none";
  out += '"';
  if (c.method == 3) colour(out, "key", c.key);
  out += '}';
}

struct Entry {
  const char* name;
  Method method;
  const Dynamics* full;  // null for a short method object
};

void dynamics_to_json(std::string& out, const std::vector<Entry>& entries) {
  if (entries.empty()) return;
  out += ",\"dynamics\":{";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += ',';
    key(out, entries[i].name);
    out += "{\"method\":\"";
    out += method_id(entries[i].method);
    out += '"';
    if (entries[i].full != nullptr) {
      num(out, "min", entries[i].full->min);
      num(out, "max", entries[i].full->max);
    }
    out += '}';
  }
  out += '}';
}

void add_unless_fixed(std::vector<Entry>& e, const char* name, const Dynamics& d) {
  if (d.method != Method::fixed) e.push_back({name, d.method, &d});
}

// --- reading

bool is_object(const Value* v) { return v != nullptr && v->kind == jsonlite::Kind::Object; }

void read_number(const Value& o, const char* k, double& field) {
  const double v = o.num(k, field);
  if (std::isfinite(v)) field = v;  // an infinite number keeps the default, as "ribbons" does
}

ArtNode default_node() { return ArtNode{}; }

double clamp01(double v) { return std::max(std::min(v, 1.0), 0.0); }

bool art_from_json(const Value& v, ArtNode& node, int depth) {
  if (depth > 64 || v.kind != jsonlite::Kind::Object) return false;
  const std::string k = v.str("k", "");
  node = default_node();
  if (k == "g") {
    node.kind = 1;
    if (const auto* children = v.array("children"))
      for (const Value& c : *children) {
        ArtNode child = default_node();
        if (art_from_json(c, child, depth + 1)) node.children.push_back(std::move(child));
      }
  } else if (k == "p") {
    node.path = cubic_path(parse_path_d(v.str("d", "")));
    node.even_odd = v.str("fillRule", "") == "evenodd";
    if (const Value* f = v.get("fill"); f != nullptr && f->kind == jsonlite::Kind::String)
      node.filled = parse_color(f->string, node.fill);
    node.fill_opacity = 1;
    read_number(v, "fillOpacity", node.fill_opacity);
    node.fill_opacity = clamp01(node.fill_opacity);
    if (const Value* s = v.get("stroke"); s != nullptr && s->kind == jsonlite::Kind::String)
      node.stroked = parse_color(s->string, node.stroke);
    node.stroke_width = node.stroked ? 1 : 0;
    read_number(v, "strokeWidth", node.stroke_width);
    if (node.stroke_width < 0) node.stroke_width = 0;
    node.stroke_opacity = 1;
    read_number(v, "strokeOpacity", node.stroke_opacity);
    node.stroke_opacity = clamp01(node.stroke_opacity);
  } else {
    return false;
  }
  node.opacity = 1;
  read_number(v, "opacity", node.opacity);
  node.opacity = clamp01(node.opacity);
  return true;
}

void read_art(const Value& o, const char* k, ArtNode& target) {
  const Value* v = o.get(k);
  if (v == nullptr) return;
  ArtNode node = default_node();
  if (art_from_json(*v, node, 0)) target = std::move(node);
}

void read_optional_art(const Value& o, const char* k, OptionalArt& target) {
  const Value* v = o.get(k);
  if (v == nullptr) return;
  ArtNode node = default_node();
  if (art_from_json(*v, node, 0)) {
    target.present = true;
    target.node = std::move(node);
  }
}

void read_colorization(const Value* v, Colorization& target) {
  if (!is_object(v)) return;
  const std::string m = v->str("method", "");
  for (std::int32_t i = 0; i < 4; ++i)
    if (m == kColorizationIds[i]) {
      target.method = i;
      if (i == 3) parse_color(v->str("key", "#000000"), target.key);
      return;
    }
}

bool read_dynamics(const Value& o, const char* name, Method& method, Dynamics* dynamics,
                   double centre) {
  const Value* all = o.get("dynamics");
  if (!is_object(all)) return false;
  const Value* entry = all->get(name);
  if (!is_object(entry)) return false;
  Method m = Method::fixed;
  if (!method_from_id(entry->str("method", ""), m)) return false;
  method = m;
  if (dynamics != nullptr) {
    dynamics->method = m;
    dynamics->min = centre;
    dynamics->max = centre;
    read_number(*entry, "min", dynamics->min);
    read_number(*entry, "max", dynamics->max);
  }
  return true;
}

void read_full_dynamics(const Value& o, const char* name, Dynamics& d, double centre) {
  Method m = d.method;
  Dynamics scratch = d;
  if (read_dynamics(o, name, m, &scratch, centre)) d = scratch;
}

void read_range(const Value& o, const char* k, Range& r) {
  const Value* v = o.get(k);
  if (v == nullptr || v->kind != jsonlite::Kind::Array || v->items.size() < 2) return;
  const double a = v->items[0].as_num(r.min);
  const double b = v->items[1].as_num(r.max);
  if (std::isfinite(a)) r.min = a;
  if (std::isfinite(b)) r.max = b;
}

template <std::size_t N>
std::int32_t index_of(const char* const (&table)[N], const std::string& text) {
  for (std::size_t i = 0; i < N; ++i)
    if (text == table[i]) return static_cast<std::int32_t>(i);
  return 0;
}

void read_calligraphic(const Value& o, Calligraphic& c) {
  read_number(o, "angle", c.angle);
  read_number(o, "roundness", c.roundness);
  read_number(o, "size", c.size);
  if (const auto* var = o.array("variation"))
    for (std::size_t i = 0; i < 3 && i < var->size(); ++i) {
      const double v = (*var)[i].as_num(0);
      c.variation[i] = std::isfinite(v) ? v : 0;
    }
  const char* names[] = {"angle", "roundness", "size"};
  Dynamics* targets[] = {&c.angle_dynamics, &c.roundness_dynamics, &c.size_dynamics};
  const double centres[] = {c.angle, c.roundness, c.size};
  for (int i = 0; i < 3; ++i) {
    Dynamics scratch;
    Method m = Method::fixed;
    if (!read_dynamics(o, names[i], m, &scratch, centres[i])) continue;
    if (m == Method::fixed)
      c.variation[i] = 0;
    else if (m == Method::pressure)
      *targets[i] = scratch;
  }
}

void read_ink(const Value& o, InkBrush& ink) {
  const std::string tip = o.str("tip", "round");
  ink.tip = tip == "flat" ? InkTip::flat : (tip == "chisel" ? InkTip::chisel : InkTip::round);
  read_number(o, "size", ink.size);
  read_number(o, "roundness", ink.roundness);
  read_number(o, "angle", ink.angle);
  read_number(o, "taper_in", ink.taper_in);
  read_number(o, "taper_out", ink.taper_out);
  read_number(o, "tip_taper", ink.tip_taper);
  read_number(o, "smoothing", ink.smoothing);
  double r = o.num("ribbons", ink.ribbons);
  if (!std::isfinite(r)) {
    ink.ribbons = 1;
  } else {
    r = std::trunc(r + std::copysign(0.49999999999999994, r));
    ink.ribbons = static_cast<std::int32_t>(std::max(1.0, std::min(5.0, r)));
  }
  read_full_dynamics(o, "size", ink.size_dynamics, ink.size);
  read_full_dynamics(o, "roundness", ink.roundness_dynamics, ink.roundness);
  read_full_dynamics(o, "angle", ink.angle_dynamics, ink.angle);
}

}  // namespace

std::string brush_to_json(const Brush& b) {
  std::string out = "{\"name\":";
  json_quote(out, b.name);
  id(out, "type", kind_id(b.kind));
  std::vector<Entry> dyn;
  switch (b.kind) {
    case Kind::scatter: {
      const ScatterBrush& s = b.scatter;
      art_member(out, "art", s.art);
      range_to_json(out, "size", s.size);
      range_to_json(out, "spacing", s.spacing);
      range_to_json(out, "scatter", s.scatter);
      range_to_json(out, "rotation", s.rotation);
      flag(out, "rotation_relative_to_path", s.rotation_relative_to_path);
      colorization_to_json(out, s.colorization);
      const std::pair<const char*, Method> methods[] = {{"size", s.size_method},
                                                        {"spacing", s.spacing_method},
                                                        {"scatter", s.scatter_method},
                                                        {"rotation", s.rotation_method}};
      for (const auto& [name, m] : methods)
        if (m != Method::random) dyn.push_back({name, m, nullptr});
      break;
    }
    case Kind::art: {
      const ArtBrush& a = b.art;
      art_member(out, "art", a.art);
      id(out, "direction", id_of(kDirectionIds, static_cast<std::int32_t>(a.direction)));
      out += ",\"scale\":{\"mode\":\"";
      out += id_of(kScaleIds, static_cast<std::int32_t>(a.scale_mode));
      out += '"';
      if (a.scale_mode == ArtScale::betweenGuides) {
        num(out, "start", a.guide_start);
        num(out, "end", a.guide_end);
      }
      out += '}';
      num(out, "width", a.width);
      flag(out, "flip_along", a.flip_along);
      flag(out, "flip_across", a.flip_across);
      colorization_to_json(out, a.colorization);
      add_unless_fixed(dyn, "width", a.width_dynamics);
      break;
    }
    case Kind::pattern: {
      const PatternBrush& p = b.pattern;
      art_member(out, "side", p.side);
      if (p.outer_corner.present) art_member(out, "outer_corner", p.outer_corner.node);
      if (p.inner_corner.present) art_member(out, "inner_corner", p.inner_corner.node);
      if (p.start.present) art_member(out, "start", p.start.node);
      if (p.end.present) art_member(out, "end", p.end.node);
      num(out, "scale", p.scale);
      num(out, "spacing", p.spacing);
      id(out, "fit", id_of(kFitIds, static_cast<std::int32_t>(p.fit)));
      flag(out, "flip_along", p.flip_along);
      flag(out, "flip_across", p.flip_across);
      colorization_to_json(out, p.colorization);
      add_unless_fixed(dyn, "scale", p.scale_dynamics);
      break;
    }
    case Kind::bristle: {
      const Bristle& s = b.bristle;
      id(out, "shape", id_of(kShapeIds, static_cast<std::int32_t>(s.shape)));
      num(out, "size", s.size);
      num(out, "length", s.length);
      num(out, "density", s.density);
      num(out, "thickness", s.thickness);
      num(out, "opacity", s.opacity);
      num(out, "stiffness", s.stiffness);
      add_unless_fixed(dyn, "thickness", s.thickness_dynamics);
      add_unless_fixed(dyn, "opacity", s.opacity_dynamics);
      break;
    }
    case Kind::ink: {
      const InkBrush& k = b.ink;
      id(out, "tip", ink_tip_id(k.tip));
      num(out, "size", k.size);
      num(out, "roundness", k.roundness);
      num(out, "angle", k.angle);
      num(out, "taper_in", k.taper_in);
      num(out, "taper_out", k.taper_out);
      num(out, "tip_taper", k.tip_taper);
      num(out, "smoothing", k.smoothing);
      out += ",\"ribbons\":" + std::to_string(k.ribbons);
      add_unless_fixed(dyn, "size", k.size_dynamics);
      add_unless_fixed(dyn, "roundness", k.roundness_dynamics);
      add_unless_fixed(dyn, "angle", k.angle_dynamics);
      break;
    }
    default: {
      const Calligraphic& c = b.calligraphic;
      num(out, "angle", c.angle);
      num(out, "roundness", c.roundness);
      num(out, "size", c.size);
      out += ",\"variation\":[" + format_js_number(c.variation[0]) + ',' +
             format_js_number(c.variation[1]) + ',' + format_js_number(c.variation[2]) + ']';
      const std::pair<const char*, const Dynamics*> entries[] = {
          {"angle", &c.angle_dynamics},
          {"roundness", &c.roundness_dynamics},
          {"size", &c.size_dynamics}};
      for (const auto& [name, d] : entries)
        if (d->method == Method::pressure) dyn.push_back({name, d->method, d});
      break;
    }
  }
  dynamics_to_json(out, dyn);
  out += '}';
  return out;
}

std::string library_to_json(const std::vector<Brush>& library) {
  std::string out = "[";
  for (std::size_t i = 0; i < library.size(); ++i) {
    out += i == 0 ? "\n" : ",\n";
    out += brush_to_json(library[i]);
  }
  out += "\n]";
  return out;
}

bool brush_from_value(const Value& o, Brush& out) {
  if (o.kind != jsonlite::Kind::Object) return false;
  std::string name = o.str("name", "");
  if (name.empty()) return false;
  Kind kind = Kind::calligraphic;
  if (!kind_from_id(o.str("type", ""), kind)) return false;
  Brush b = make_brush(std::move(name), kind);
  switch (kind) {
    case Kind::scatter: {
      ScatterBrush& s = b.scatter;
      read_art(o, "art", s.art);
      read_range(o, "size", s.size);
      read_range(o, "spacing", s.spacing);
      read_range(o, "scatter", s.scatter);
      read_range(o, "rotation", s.rotation);
      s.rotation_relative_to_path =
          o.flag("rotation_relative_to_path", s.rotation_relative_to_path);
      read_dynamics(o, "size", s.size_method, nullptr, 0);
      read_dynamics(o, "spacing", s.spacing_method, nullptr, 0);
      read_dynamics(o, "scatter", s.scatter_method, nullptr, 0);
      read_dynamics(o, "rotation", s.rotation_method, nullptr, 0);
      read_colorization(o.get("colorization"), s.colorization);
      break;
    }
    case Kind::art: {
      ArtBrush& a = b.art;
      read_art(o, "art", a.art);
      a.direction =
          static_cast<ArtDirection>(index_of(kDirectionIds, o.str("direction", "leftToRight")));
      if (const Value* scale = o.get("scale"); is_object(scale)) {
        const std::string mode = scale->str("mode", "");
        if (mode == "proportional") {
          a.scale_mode = ArtScale::proportional;
        } else if (mode == "betweenGuides") {
          a.scale_mode = ArtScale::betweenGuides;
          a.guide_start = 0;
          a.guide_end = 1;
          read_number(*scale, "start", a.guide_start);
          read_number(*scale, "end", a.guide_end);
        } else {
          a.scale_mode = ArtScale::stretch;
        }
      }
      read_number(o, "width", a.width);
      read_full_dynamics(o, "width", a.width_dynamics, a.width);
      a.flip_along = o.flag("flip_along", a.flip_along);
      a.flip_across = o.flag("flip_across", a.flip_across);
      read_colorization(o.get("colorization"), a.colorization);
      break;
    }
    case Kind::pattern: {
      PatternBrush& p = b.pattern;
      read_art(o, "side", p.side);
      read_optional_art(o, "outer_corner", p.outer_corner);
      read_optional_art(o, "inner_corner", p.inner_corner);
      read_optional_art(o, "start", p.start);
      read_optional_art(o, "end", p.end);
      read_number(o, "scale", p.scale);
      read_full_dynamics(o, "scale", p.scale_dynamics, p.scale);
      read_number(o, "spacing", p.spacing);
      p.fit = static_cast<PatternFit>(index_of(kFitIds, o.str("fit", "stretch")));
      p.flip_along = o.flag("flip_along", p.flip_along);
      p.flip_across = o.flag("flip_across", p.flip_across);
      read_colorization(o.get("colorization"), p.colorization);
      break;
    }
    case Kind::bristle: {
      Bristle& s = b.bristle;
      const std::string shape = o.str("shape", "roundPoint");
      for (std::int32_t i = 0; i < 10; ++i)
        if (shape == kShapeIds[i]) s.shape = static_cast<BristleShape>(i);
      read_number(o, "size", s.size);
      read_number(o, "length", s.length);
      read_number(o, "density", s.density);
      read_number(o, "thickness", s.thickness);
      read_number(o, "opacity", s.opacity);
      read_number(o, "stiffness", s.stiffness);
      read_full_dynamics(o, "thickness", s.thickness_dynamics, s.thickness);
      read_full_dynamics(o, "opacity", s.opacity_dynamics, s.opacity);
      break;
    }
    case Kind::ink:
      read_ink(o, b.ink);
      break;
    default:
      read_calligraphic(o, b.calligraphic);
      break;
  }
  out = std::move(b);
  return true;
}

bool brush_from_json(std::string_view text, Brush& out) {
  Value root;
  if (!jsonlite::parse(text, root)) return false;
  return brush_from_value(root, out);
}

std::vector<Brush> library_from_json(std::string_view text) {
  std::vector<Brush> out;
  Value root;
  if (!jsonlite::parse(text, root) || root.kind != jsonlite::Kind::Array) return out;
  for (const Value& item : root.items) {
    Brush b;
    if (brush_from_value(item, b) && find(out, b.name) == nullptr) out.push_back(std::move(b));
  }
  return out;
}

}  // namespace svgscene::brushlib

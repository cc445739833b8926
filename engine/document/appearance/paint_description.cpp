#include "document/appearance/paint_description.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "document/appearance/paint_summary.h"
#include "scene/effective_geometry.h"
#include "scene/transforms.h"

namespace svgscene {

namespace {

constexpr double kPi = 3.141592653589793;

// A length: the leading number, divided by 100 when a "%" follows (after blanks); units ignored.
double read_length_text(std::string_view text, double fallback) {
  double v = 0;
  const std::size_t used = read_c_double(text, v);
  if (used == 0) return fallback;
  std::size_t i = used;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '%') v /= 100;
  return v;
}

double read_length(const Node& node, std::string_view name, double fallback) {
  return read_length_text(node.attr(name), fallback);
}

// Style declaration, else attribute.
std::string style_or_attr(const Node& node, std::string_view name) {
  std::string v = panel_style_property(node, name);
  return v.empty() ? node.attr(name) : v;
}

// The numbers of a text separated by white space or commas, up to the first that does not read.
std::vector<double> number_list(std::string_view text) {
  std::vector<double> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() &&
           (text[pos] == ',' || std::isspace(static_cast<unsigned char>(text[pos]))))
      ++pos;
    if (pos >= text.size()) break;
    double v = 0;
    const std::size_t used = read_c_double(text.substr(pos), v);
    if (used == 0) break;
    out.push_back(v);
    pos += used;
  }
  return out;
}

double round4(double v) { return std::round(v * 10000) / 10000; }

void write_key_number(std::string& out, const char* key, double v) {
  out += key;
  append_fixed_number(out, v);
}

// The id of a paint reference: between the first "#" and the next ")", quotes and blanks cut.
std::string_view referenced_id(std::string_view paint) {
  const std::size_t hash = paint.find('#');
  if (hash == std::string_view::npos) return {};
  std::size_t close = paint.find(')', hash);
  if (close == std::string_view::npos) close = paint.size();
  std::string_view id = paint.substr(hash + 1, close - hash - 1);
  auto junk = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '\''; };
  while (!id.empty() && junk(id.back())) id.remove_suffix(1);
  while (!id.empty() && junk(id.front())) id.remove_prefix(1);
  return id;
}

void pattern_description_json(std::string& out, const Node& pattern, std::string_view id) {
  double tile_w = read_length(pattern, "width", 12);
  if (!(tile_w > 0)) tile_w = 12;
  double tile_h = read_length(pattern, "height", 12);
  if (!(tile_h > 0)) tile_h = 12;
  std::vector<const Node*> kids;
  for (const Node& c : pattern.children)
    if (c.is_element()) kids.push_back(&c);
  std::string background = "none";
  if (kids.size() >= 2 && localName(kids[0]->tag) == "rect") {
    const double w = read_length(*kids[0], "width", 0);
    const double h = read_length(*kids[0], "height", 0);
    if (std::fabs(w - tile_w) <= 0.01 && std::fabs(h - tile_h) <= 0.01) {
      const std::string f = style_or_attr(*kids[0], "fill");
      if (!f.empty() && f != "none") {
        background = f;
        kids.erase(kids.begin());
      }
    }
  }
  std::string tile = "unknown";
  std::string color;
  auto name_of = [&](std::size_t i) { return localName(kids[i]->tag); };
  if (kids.size() == 2 && name_of(0) == "rect" && name_of(1) == "rect") {
    tile = "checker";
    color = style_or_attr(*kids[0], "fill");
  } else if (kids.size() == 1 && name_of(0) == "image") {
    tile = "image";
  } else if (kids.size() == 1 && name_of(0) == "circle") {
    tile = "dots";
    color = style_or_attr(*kids[0], "fill");
  } else if (kids.size() == 1 && name_of(0) == "rect") {
    const double w = read_length(*kids[0], "width", 0);
    const double h = read_length(*kids[0], "height", 0);
    tile = w < 0.9 * tile_w ? "stripes-v" : h < 0.9 * tile_h ? "stripes-h" : "unknown";
    color = style_or_attr(*kids[0], "fill");
  } else if (kids.size() == 1 && name_of(0) == "path") {
    const std::string d = kids[0]->attr("d");
    if (d.find('H') != std::string::npos && d.find('V') != std::string::npos) {
      tile = "grid";
    } else {
      const auto moves = std::count(d.begin(), d.end(), 'M');
      tile = moves > 5 ? "crosshatch" : moves >= 1 ? "stripes-d" : "unknown";
    }
    color = style_or_attr(*kids[0], "stroke");
  }
  if (color.empty() || color == "none") color = "#808080";
  out += "{\"type\":\"pattern\",\"id\":";
  write_json_string(out, id);
  out += ",\"tile\":";
  write_json_string(out, tile);
  write_key_number(out, ",\"tileSize\":", tile_w);
  out += ",\"color\":";
  write_json_string(out, color);
  out += ",\"background\":";
  write_json_string(out, background);
  out += '}';
}

bool has_stop_child(const Node& n) {
  for (const Node& c : n.children)
    if (c.is_element() && localName(c.tag) == "stop") return true;
  return false;
}

}  // namespace

void gradient_description_json(std::string& out, IdLookup& ids, const Node& element, const Node& g,
                               std::string_view id) {
  const bool radial = localName(g.tag) == "radialGradient";
  std::string units = g.attr("gradientUnits");
  if (units.empty()) units = "objectBoundingBox";
  const bool user_space = units == "userSpaceOnUse";
  const std::string gt = g.attr("gradientTransform");
  const Mat3 t = gt.empty() ? Mat3{} : parse_transform(gt);
  const Rect b = effective_geometry(element).bbox();
  const double bw = b.x1 - b.x0;
  const double bh = b.y1 - b.y0;
  const bool normalise = user_space && !b.empty() && bw > 0 && bh > 0;
  auto map = [&](Point p) {
    p = t.apply(p);
    if (normalise) p = Point{(p.x - b.x0) / bw, (p.y - b.y0) / bh};
    return p;
  };
  const std::string subtype = g.attr("data-fnwa-gradient-type");
  const bool conical = radial && subtype == "conical";
  const bool sweep = !radial && subtype == "sweep";
  out += "{\"type\":";
  write_json_string(out, conical ? "conical" : radial ? "radial" : sweep ? "sweep" : "linear");
  out += ",\"id\":";
  write_json_string(out, id);
  out += ",\"units\":";
  write_json_string(out, units);
  if (!radial) {
    const Point p1 = map({read_length(g, "x1", 0), read_length(g, "y1", 0)});
    const Point p2 = map({read_length(g, "x2", 1), read_length(g, "y2", 0)});
    double angle = std::atan2(-(p2.y - p1.y), p2.x - p1.x) * 180 / kPi;
    Point centre;
    if (sweep) {
      const std::vector<double> n = number_list(g.attr("data-fnwa-sweep"));
      centre = map({n.size() > 0 ? n[0] : 0.5, n.size() > 1 ? n[1] : 0.5});
      angle = -(n.size() > 2 ? n[2] : 0.0);
    }
    write_key_number(out, ",\"coords\":{\"x1\":", p1.x);
    write_key_number(out, ",\"y1\":", p1.y);
    write_key_number(out, ",\"x2\":", p2.x);
    write_key_number(out, ",\"y2\":", p2.y);
    if (sweep) {
      write_key_number(out, ",\"cx\":", centre.x);
      write_key_number(out, ",\"cy\":", centre.y);
    }
    write_key_number(out, "},\"angle\":", round4(angle));
  } else {
    double cx = read_length(g, "cx", 0.5);
    double cy = read_length(g, "cy", 0.5);
    double r = read_length(g, "r", 0.5);
    double fx = cx;
    double fy = cy;
    double r0 = 0;
    if (conical) {
      const std::vector<double> n = number_list(g.attr("data-fnwa-conical"));
      double* slots[] = {&fx, &fy, &r0, &cx, &cy, &r};
      for (std::size_t i = 0; i < n.size() && i < 6; ++i) *slots[i] = n[i];
    }
    const Point centre = map({cx, cy});
    const Point focal = map({fx, fy});
    if (normalise && (bw + bh) / 2 > 0) {
      r /= (bw + bh) / 2;
      r0 /= (bw + bh) / 2;
    }
    write_key_number(out, ",\"coords\":{\"cx\":", centre.x);
    write_key_number(out, ",\"cy\":", centre.y);
    write_key_number(out, ",\"r\":", r);
    if (conical) {
      write_key_number(out, ",\"r0\":", r0);
      write_key_number(out, ",\"fx\":", focal.x);
      write_key_number(out, ",\"fy\":", focal.y);
    }
    out += '}';
    if (conical) {
      double angle = 0;
      if (!(std::fabs(focal.x - centre.x) <= 1e-12 && std::fabs(focal.y - centre.y) <= 1e-12))
        angle = std::atan2(-(focal.y - centre.y), focal.x - centre.x) * 180 / kPi;
      write_key_number(out, ",\"angle\":", round4(angle));
    }
  }

  // Stops may live in a gradient this one references; three links are followed.
  const Node* holder = &g;
  for (int links = 0; !has_stop_child(*holder); ++links) {
    const std::string href = holder->href();
    if (href.size() < 2 || href[0] != '#') break;
    const Node* next = ids.find(std::string_view(href).substr(1));
    if (!next) {
      holder = &g;
      break;
    }
    holder = next;
    if (links == 3) break;
  }
  out += ",\"stops\":[";
  bool first = true;
  for (const Node& s : holder->children) {
    if (!s.is_element() || localName(s.tag) != "stop") continue;
    if (!first) out += ',';
    first = false;
    double offset = read_length_text(style_or_attr(s, "offset"), 0);
    offset = std::isnan(offset) ? 0 : std::min(1.0, std::max(0.0, offset));
    std::string color = style_or_attr(s, "stop-color");
    if (color.empty()) color = "#000000";
    const double opacity = read_length_text(style_or_attr(s, "stop-opacity"), 1);
    write_key_number(out, "{\"offset\":", offset);
    out += ",\"color\":";
    write_json_string(out, color);
    write_key_number(out, ",\"opacity\":", opacity);
    out += '}';
  }
  out += "]}";
}

bool paint_description_json(std::string& out, IdLookup& ids, const Node& element,
                            std::string_view name) {
  std::string paint = panel_style_property(element, name);
  if (paint.empty()) paint = element.attr(name);
  if (!std::string_view(paint).starts_with("url(")) return false;
  const std::string_view id = referenced_id(paint);
  if (id.empty()) return false;
  const Node* server = ids.find(id);
  if (!server) return false;
  const std::string_view local = localName(server->tag);
  if (local == "linearGradient" || local == "radialGradient") {
    gradient_description_json(out, ids, element, *server, id);
    return true;
  }
  if (local == "pattern") {
    pattern_description_json(out, *server, id);
    return true;
  }
  return false;
}

void write_paint_descriptions(std::string& out, IdLookup& ids, const Node& element, bool fill_mixed,
                              bool stroke_mixed) {
  std::string buffer;
  if (!fill_mixed && paint_description_json(buffer, ids, element, "fill")) {
    out += ",\"fill_paint\":";
    out += buffer;
  }
  buffer.clear();
  if (!stroke_mixed && paint_description_json(buffer, ids, element, "stroke")) {
    out += ",\"stroke_paint\":";
    out += buffer;
  }
}

}  // namespace svgscene

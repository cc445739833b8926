#include "render/brush_sync.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "render/render_cache.h"
#include "render/style_values.h"

namespace svgscene {
namespace render_brush {
namespace {

std::mutex provider_mutex;
StrokeGeometryFn& stroke_slot() {
  static StrokeGeometryFn f;
  return f;
}
PressureGeometryFn& pressure_slot() {
  static PressureGeometryFn f;
  return f;
}

// The JSON text of the library element: character data with the five XML entities decoded,
// CDATA sections without their markers.
std::string library_text(const Node& lib) {
  std::string text;
  for (const Node& c : lib.children) {
    if (c.type == NodeType::CData) {
      std::string_view t = c.text;
      if (t.rfind("<![CDATA[", 0) == 0) t.remove_prefix(9);
      if (t.size() >= 3 && t.substr(t.size() - 3) == "]]>") t.remove_suffix(3);
      text += t;
    } else if (c.type == NodeType::Text) {
      static const std::pair<std::string_view, char> entities[] = {
          {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
      const std::string_view t = c.text;
      for (std::size_t i = 0; i < t.size(); ++i) {
        bool done = false;
        if (t[i] == '&')
          for (const auto& [name, ch] : entities)
            if (t.substr(i, name.size()) == name) {
              text += ch;
              i += name.size() - 1;
              done = true;
              break;
            }
        if (!done) text += t[i];
      }
    }
  }
  return text;
}

}  // namespace

const Node* library_node(const Node& root) {
  const Node* svg = nullptr;
  for (const Node& c : root.children)
    if (c.is_element() && c.kind == ElementKind::svg) {
      svg = &c;
      break;
    }
  if (svg == nullptr) return nullptr;
  for (const Node& m : svg->children) {
    if (!m.is_element() || localName(m.tag) != "metadata") continue;
    for (const Node& b : m.children)
      if (b.is_element() && b.tag.find(':') != std::string::npos && localName(b.tag) == "brushes")
        return &b;
    return nullptr;
  }
  return nullptr;
}

std::vector<Brush> library(const Node& root) {
  std::vector<Brush> out;
  const Node* lib = library_node(root);
  if (lib == nullptr) return out;
  const nlohmann::json j = nlohmann::json::parse(library_text(*lib), nullptr, false);
  if (!j.is_array()) return out;
  for (const auto& item : j) {
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string()) continue;
    Brush b;
    b.name = item["name"].get<std::string>();
    b.definition = item;
    out.push_back(std::move(b));
  }
  return out;
}

Brush make_brush(std::string name, Kind kind) {
  Brush b;
  b.name = std::move(name);
  b.kind = kind;
  b.definition = nlohmann::json{{"name", b.name}};
  return b;
}

std::string brush_to_json(const Brush& brush) { return brush.definition.dump(); }

Rect pieces_bounds(const std::vector<Piece>& pieces) {
  Rect r;
  for (const Piece& p : pieces) {
    Rect b = p.path.bbox();
    if (b.empty()) continue;
    if (p.has_stroke && p.stroke_width > 0) {
      const double h = p.stroke_width / 2;
      b = Rect{b.x0 - h, b.y0 - h, b.x1 + h, b.y1 + h};
    }
    r.unite(b);
  }
  return r;
}

void set_stroke_geometry_provider(StrokeGeometryFn stroke, PressureGeometryFn pressure) {
  std::lock_guard<std::mutex> lock(provider_mutex);
  stroke_slot() = std::move(stroke);
  pressure_slot() = std::move(pressure);
}

bool has_stroke_geometry_provider() {
  std::lock_guard<std::mutex> lock(provider_mutex);
  return static_cast<bool>(stroke_slot()) || static_cast<bool>(pressure_slot());
}

std::vector<Piece> stroke_geometry(const Brush& brush, const PathData& path, double width,
                                   const std::vector<double>* pressure) {
  StrokeGeometryFn f;
  {
    std::lock_guard<std::mutex> lock(provider_mutex);
    f = stroke_slot();
  }
  return f ? f(brush, path, width, pressure) : std::vector<Piece>{};
}

std::vector<Piece> pressure_width_geometry(const PathData& path, double width,
                                           const std::vector<double>& pressure) {
  PressureGeometryFn f;
  {
    std::lock_guard<std::mutex> lock(provider_mutex);
    f = pressure_slot();
  }
  return f ? f(path, width, pressure) : std::vector<Piece>{};
}

}  // namespace render_brush

bool BrushLibraryState::sync(const Node& root) {
  std::uint64_t key = 0x2545F4914F6CDD1Dull;  // no library
  if (const Node* lib = render_brush::library_node(root)) {
    std::string text;
    for (const Node& c : lib->children)
      if (c.type == NodeType::Text || c.type == NodeType::CData) text += c.text;
    key = image_hash(0xB205, text) | 1;
  }
  if (synced && key == library_key) return false;
  const bool was_synced = synced;
  synced = true;
  library_key = key;
  brushes = render_brush::library(root);
  name_index.clear();
  revisions.clear();
  for (std::size_t i = 0; i < brushes.size(); ++i) {
    name_index.emplace(brushes[i].name, i);
    revisions.push_back(image_hash(0xB3E5, render_brush::brush_to_json(brushes[i])));
  }
  stroke_cache.clear();
  return was_synced;
}

}  // namespace svgscene

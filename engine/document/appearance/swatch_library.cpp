#include "document/appearance/swatch_library.h"

#include <array>
#include <cctype>
#include <mutex>
#include <random>

#include "scene/base64.h"
#include "scene/json_string.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

bool is_c_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// From the opening quote at `i`, the index just past the closing quote (or the end).
std::size_t skip_string(std::string_view s, std::size_t i) {
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\')
      ++i;
    else if (s[i] == '"')
      return i + 1;
  }
  return s.size();
}

// From "{" at `i`, the index just past the bracket that brings the depth back to zero.
std::size_t skip_object(std::string_view s, std::size_t i) {
  int depth = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"') {
      i = skip_string(s, i);
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') {
      if (--depth == 0) return i + 1;
    }
    ++i;
  }
  return s.size();
}

// The position just after the ":" of the top-level key, or npos.
std::size_t find_key(std::string_view object, std::string_view key) {
  const std::string needle = "\"" + std::string(key) + "\"";
  int depth = 0;
  std::size_t i = 0;
  while (i < object.size()) {
    const char c = object[i];
    if (c == '"') {
      if (depth == 1 && object.compare(i, needle.size(), needle) == 0) {
        std::size_t j = i + needle.size();
        while (j < object.size() && is_c_space(object[j])) ++j;
        if (j < object.size() && object[j] == ':') return j + 1;
      }
      i = skip_string(object, i);
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
    ++i;
  }
  return std::string_view::npos;
}

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string upper_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool store_blob(Scene& scene, const char* name, const char* label, const std::string& json,
                bool undoable) {
  const Node* svg = document_root_element(scene.root());
  if (!svg) return false;
  const std::uint64_t nid = svg->nid;
  Transaction tx = scene.begin(label, false);
  tx.set_attr(nid, name, base64_encode(json));
  const bool changed = !tx.set.empty();
  if (undoable)
    scene.commit(tx);
  else
    scene.commit_silent(tx);
  return changed;
}

}  // namespace

std::string paintTargetName(PaintTarget target) {
  return target == PaintTarget::stroke ? "stroke" : "fill";
}

std::string swatch_link_name(PaintTarget target) {
  return "se:" + paintTargetName(target) + "-swatch";
}

std::string read_swatch_blob(const Scene& scene, std::string_view local_name) {
  const Node* svg = document_root_element(scene.root());
  if (!svg || !scene.find(svg->nid)) return {};
  const std::string value = svg->attr(local_name);
  if (value.empty()) return {};
  if (value.front() == '[') return value;
  return base64_decode_lenient(value);
}

bool swatch_library_writable(const Scene& scene) {
  const Node* svg = document_root_element(scene.root());
  if (!svg || svg->attr("swatches").empty()) return true;
  const std::string text = read_swatch_blob(scene, "swatches");
  std::size_t i = 0;
  while (i < text.size() && is_c_space(text[i])) ++i;
  return i < text.size() && text[i] == '[';
}

std::string swatch_get_library(const Scene& scene) {
  std::string text = read_swatch_blob(scene, "swatches");
  return text.empty() ? "[]" : text;
}

std::string swatch_get_tombs(const Scene& scene) {
  std::string text = read_swatch_blob(scene, "swatch-tombs");
  return text.empty() ? "[]" : text;
}

bool swatch_set_library(Scene& scene, const std::string& json, bool undoable) {
  return store_blob(scene, "se:swatches", "Set Swatches", json, undoable);
}

bool swatch_set_tombs(Scene& scene, const std::string& json) {
  return store_blob(scene, "se:swatch-tombs", "Set Swatch Tombs", json, true);
}

std::vector<SwatchEntry> read_swatch_entries(const Scene& scene) {
  std::vector<SwatchEntry> out;
  const std::string text = read_swatch_blob(scene, "swatches");
  const std::size_t open = text.find('[');
  if (open == std::string::npos) return out;
  const std::string_view s = text;
  std::size_t i = open + 1;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ']') break;
    if (c == '{') {
      const std::size_t end = skip_object(s, i);
      const std::string_view object = s.substr(i, end - i);
      SwatchEntry e;
      e.id = json_string_field(object, "id");
      e.hex = json_string_field(object, "hex");
      e.name = json_string_field(object, "name");
      e.gradient = json_has_key(object, "gradient");
      e.source = std::string(object);
      out.push_back(std::move(e));
      i = end;
      continue;
    }
    ++i;  // white space, commas and anything else between objects
  }
  return out;
}

std::string write_swatch_entries(const std::vector<SwatchEntry>& entries) {
  std::string json = "[";
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const SwatchEntry& e = entries[k];
    if (k > 0) json.push_back(',');
    if (!e.source.empty()) {
      json += e.source;
      continue;
    }
    json += "{\"id\":\"";
    append_json_escaped(json, e.id);
    json += "\",\"name\":\"";
    append_json_escaped(json, e.name);
    json += "\",\"hex\":\"";
    append_json_escaped(json, e.hex);
    json += "\"}";
  }
  json.push_back(']');
  return base64_encode(json);
}

std::set<std::string> read_swatch_tombs(const Scene& scene) {
  std::set<std::string> out;
  const std::string text = read_swatch_blob(scene, "swatch-tombs");
  const std::size_t open = text.find('[');
  if (open == std::string::npos) return out;
  std::size_t i = open + 1;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ']') break;
    if (c != '"') {
      ++i;
      continue;
    }
    std::string value;
    for (++i; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) ++i;
      value.push_back(text[i]);
    }
    ++i;
    if (!value.empty()) out.insert(upper_ascii(std::move(value)));
  }
  return out;
}

std::string json_string_field(std::string_view object, std::string_view key) {
  std::size_t i = find_key(object, key);
  if (i == std::string_view::npos) return {};
  while (i < object.size() && is_c_space(object[i])) ++i;
  if (i >= object.size() || object[i] != '"') return {};
  std::string value;
  for (++i; i < object.size(); ++i) {
    char c = object[i];
    if (c == '"') return value;
    if (c == '\\') {
      if (++i >= object.size()) break;
      c = object[i];
    }
    value.push_back(c);
  }
  return {};  // the text ended inside the string
}

bool json_has_key(std::string_view object, std::string_view key) {
  return find_key(object, key) != std::string_view::npos;
}

std::string canonical_swatch_hex(std::string_view color) {
  while (!color.empty() && is_c_space(color.front())) color.remove_prefix(1);
  while (!color.empty() && is_c_space(color.back())) color.remove_suffix(1);
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto all_hex = [](std::string_view s) {
    for (char c : s)
      if (!is_hex(c)) return false;
    return true;
  };
  if (color.size() == 4 && color[0] == '#' && all_hex(color.substr(1))) {
    std::string out = "#";
    for (char c : color.substr(1)) {
      const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      out += {u, u};
    }
    return out;
  }
  if (color.size() == 7 && color[0] == '#' && all_hex(color.substr(1)))
    return upper_ascii(std::string(color));
  if (color.size() >= 10 && (color[0] == 'r' || color[0] == 'R')) {
    std::string lower(color);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!lower.starts_with("rgb(") || lower.back() != ')') return {};
    std::string_view inner = std::string_view(lower).substr(4, lower.size() - 5);
    std::string out = "#";
    for (int part = 0; part < 3; ++part) {
      const std::size_t comma = inner.find(',');
      if ((part < 2) != (comma != std::string_view::npos)) return {};
      std::string_view p = part < 2 ? inner.substr(0, comma) : inner;
      if (part < 2) inner.remove_prefix(comma + 1);
      while (!p.empty() && is_c_space(p.front())) p.remove_prefix(1);
      while (!p.empty() && is_c_space(p.back())) p.remove_suffix(1);
      if (p.empty()) return {};
      int v = 0;
      for (char c : p) {
        if (c < '0' || c > '9') return {};
        v = std::min(255, v * 10 + (c - '0'));
      }
      out.push_back(kHex[v >> 4]);
      out.push_back(kHex[v & 15]);
    }
    return out;
  }
  return {};
}

std::string make_swatch_id() {
  // One process-wide generator, seeded once from 256 bits of the system's randomness so that
  // ids made in different sessions do not repeat; draws are serialised by the mutex.
  static std::mutex mutex;
  static std::mt19937_64 engine = [] {
    std::random_device device;
    std::array<std::uint32_t, 8> seed;
    for (auto& s : seed) s = device();
    std::seed_seq seq(seed.begin(), seed.end());
    return std::mt19937_64(seq);
  }();
  std::array<unsigned char, 16> bytes;
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (int half = 0; half < 2; ++half) {
      std::uint64_t draw = engine();
      for (int k = 0; k < 8; ++k, draw >>= 8)
        bytes[half * 8 + k] = static_cast<unsigned char>(draw & 0xFF);
    }
  }
  bytes[6] = static_cast<unsigned char>(0x40 | (bytes[6] & 0x0F));
  bytes[8] = static_cast<unsigned char>(0x80 | (bytes[8] & 0x3F));
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (int k = 0; k < 16; ++k) {
    if (k == 4 || k == 6 || k == 8 || k == 10) out.push_back('-');
    out.push_back(kHex[bytes[k] >> 4]);
    out.push_back(kHex[bytes[k] & 15]);
  }
  return out;
}

void collect_element_nids(const Node& node, std::vector<std::uint64_t>& out) {
  std::vector<const Node*> stack;
  for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element()) continue;
    out.push_back(n->nid);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

bool is_hidden_from_usage(const Node& node) {
  if (!node.is_element()) return false;
  // One pass over the attributes: this runs for every element on every colour edit.
  bool id_seen = false;
  for (const Attr& a : node.attrs) {
    const std::string_view local = localName(a.name);
    if (local.size() < 2) continue;
    if (local == "id") {
      if (!id_seen && a.value == "fnwa_guides_layer") return true;
      id_seen = true;
    } else if (local == "data-fnwa-guides-layer" || local == "data-fnwa-guide" ||
               local == "data-fnwa-nonprint") {
      return true;
    }
  }
  return false;
}

void collect_hidden_nids(const Node& node, bool inherited, std::set<std::uint64_t>& out) {
  std::vector<std::pair<const Node*, bool>> stack{{&node, inherited}};
  while (!stack.empty()) {
    const auto [n, below_hidden] = stack.back();
    stack.pop_back();
    if (!n->is_element()) continue;
    const bool hidden = below_hidden || is_hidden_from_usage(*n);
    if (hidden) out.insert(n->nid);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
      stack.push_back({&*it, hidden});
  }
}

}  // namespace svgscene

// The document's swatch library and the colours of deleted swatches, kept as Base64 texts of
// JSON arrays in "se:swatches" and "se:swatch-tombs" on the root svg element, and the links
// "se:fill-swatch" / "se:stroke-swatch" from painted elements to swatch ids.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

// Which paint an operation addresses.
enum class PaintTarget : std::int32_t { fill = 0, stroke = 1 };

// "stroke" for the stroke, "fill" for everything else.
std::string paintTargetName(PaintTarget target);

// The link attribute written for a paint: "se:fill-swatch" or "se:stroke-swatch".
std::string swatch_link_name(PaintTarget target);

// One library entry. `source` is the entry's JSON text as read, written back unchanged so keys
// only the palette knows survive; empty for an entry the engine made.
struct SwatchEntry {
  std::string id;
  std::string name;
  std::string hex;
  bool gradient = false;
  std::string source;
};

// The library JSON ("[]" when there is none).
std::string swatch_get_library(const Scene& scene);
// Stores the text as given; true when the document changed. `undoable` false: no undo step.
bool swatch_set_library(Scene& scene, const std::string& json, bool undoable);
std::string swatch_get_tombs(const Scene& scene);
bool swatch_set_tombs(Scene& scene, const std::string& json);

// The stored JSON under the attribute's local name: a value starting with "[" as is, anything
// else decoded as lenient Base64; empty when absent.
std::string read_swatch_blob(const Scene& scene, std::string_view local_name);

// Whether the stored library can be read and rewritten: none is stored, or its text opens with
// "[" after white space. A library that reads as no array must never be overwritten, or the
// palette's swatches would be lost.
bool swatch_library_writable(const Scene& scene);

std::vector<SwatchEntry> read_swatch_entries(const Scene& scene);
// Base64 of the library JSON: entries with a source as read, new ones as compact objects.
std::string write_swatch_entries(const std::vector<SwatchEntry>& entries);
// Tomb colour texts, upper-cased.
std::set<std::string> read_swatch_tombs(const Scene& scene);

// The string value of a top-level key of a JSON object text (escapes taken literally), or "".
std::string json_string_field(std::string_view object, std::string_view key);
// Whether the object has the top-level key, with any value.
bool json_has_key(std::string_view object, std::string_view key);

// "#RRGGBB" for #rgb, #rrggbb and rgb(d,d,d) (whole numbers, clamped); "" for anything else.
std::string canonical_swatch_hex(std::string_view color);

// A random version-4 UUID in upper case, from a generator seeded once with 256 bits of the
// operating system's randomness.
std::string make_swatch_id();

// Element descendants of `node` in document order (the node itself excluded).
void collect_element_nids(const Node& node, std::vector<std::uint64_t>& out);
// Guides and non-printing artwork take no part in swatch matching.
bool is_hidden_from_usage(const Node& node);
// Every element at or below `node` that is hidden or lies below a hidden element.
void collect_hidden_nids(const Node& node, bool inherited, std::set<std::uint64_t>& out);

}  // namespace svgscene

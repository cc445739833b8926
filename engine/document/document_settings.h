// The document element ("fnwa:document" in the svg element's metadata): per-document settings,
// page, background and workspace colours, review publication data; and the page rectangle of
// the svg element.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

struct DocumentReview {
  std::string id;
  std::string revision;
  std::string permission;
  std::string url;
};

// "#rrggbb" in lower case, or empty (named colours are not accepted).
std::string normalize_hex_color(const std::string& text);
// "#rrggbb" or "#rrggbbaa" in lower case, or empty; alpha "00" gives empty, "ff" is dropped.
std::string normalize_hex_color_alpha(const std::string& text);

Rect root_page_rect(const Node& root);
std::string document_setting(const Node& root, const std::string& key);
std::string document_page_color(const Node& root);
std::string document_background_color(const Node& root);
std::string document_workspace_color(const Node& root);
DocumentReview document_review(const Node& root);

// Merges the pairs into the document element (an empty value removes the key) in one
// transaction under `label`, creating the element, its metadata and the "fnwa" declaration on
// first use. Keys that are not XML qualified names are skipped. True when committed.
bool set_document_settings(Scene& scene,
                           const std::vector<std::pair<std::string, std::string>>& settings,
                           const std::string& label);
bool set_document_page_color(Scene& scene, const std::string& color);
bool set_document_workspace_color(Scene& scene, const std::string& color);
bool set_document_review(Scene& scene, const DocumentReview& review);

// Sets width, height and viewBox of the svg element of a tree outside any transaction; false when
// there is no svg element, the rectangle is empty or nothing would change.
bool set_page_rect_on_document(Node& root, const Rect& rect);
// Sets the attribute of exactly that name in place (keeping its position and quote) or appends it.
void set_attr_in_place(Node& node, const std::string& name, const std::string& value);

}  // namespace svgscene

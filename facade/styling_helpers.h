// Helpers the facade's styling, shape and pathfinder commands share: node-id arrays in and out,
// new elements, a node's place, matrix inversion, per-character style keys and paint values.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace fenwa {

// The texts of a node-id array: every string element in order; elements of other types and
// arguments that are no array give nothing.
std::vector<std::string> fnwa_nid_texts(const nlohmann::json& nids);

// The node-id strings of the nodes, in order, duplicates kept; nodes without a mark get the next
// number above the largest mark in the document, written outside any transaction.
nlohmann::json nidStringsForNodes(svgscene::Scene& scene, const std::vector<std::uint64_t>& nids);
// The same marks as strings (the array methods' answers).
std::vector<std::string> fnwa_nid_strings_for_nodes(svgscene::Scene& scene,
                                                    const std::vector<std::uint64_t>& nids);

// A new self-closing element with the attributes in the given order.
svgscene::Node fnwa_make_element(const std::string& tag,
                                 const std::vector<std::pair<std::string, std::string>>& attrs);

// The node's parent and its index among the parent's children.
bool fnwa_parent_and_index(const svgscene::Node& root, std::uint64_t nid, std::uint64_t& parent,
                           std::size_t& index);

// Refuses a determinant below 1e-12 in absolute value.
bool fnwa_invert_affine(const svgscene::Mat3& m, svgscene::Mat3& out);

// Clears the per-character style keys of the texts inside the caller's transaction.
void fnwa_clear_char_style_keys(svgscene::Scene& scene, svgscene::Transaction& tx,
                                const std::vector<std::uint64_t>& texts,
                                const std::vector<std::string>& keys);

// The paint value that shows (see svgscene::shown_style_value).
std::string fnwa_effective_style_value(const svgscene::Node& root, const svgscene::Node& node,
                                       std::string_view name);

// The number in its shortest round-trip text, else the fallback.
std::string fnwa_optional_num_text(const std::optional<double>& value, std::string_view fallback);

// The partner of an area text or frame shape through `attribute`, when the two agree.
const svgscene::Node* fnwa_mutual_area_partner(const svgscene::Node& root,
                                               const svgscene::Node& node,
                                               std::string_view attribute);

// Empty, "none" and "transparent" paint nothing.
bool fnwa_paint_is_none(std::string_view paint);

}  // namespace fenwa

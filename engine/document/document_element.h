// Where the editor keeps its metadata: elements of its own namespace inside the `metadata`
// children of the svg element. The document element ("document") and the artboard list
// ("artboards") are both found by one rule: the first element of that local name inside the
// first `metadata` child of the svg element that holds one. Only local names are compared, so
// any prefix is accepted; writers use the prefix "fnwa".
#pragma once

#include <cstdint>
#include <string_view>

#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// An element node whose tag's local name equals `name`.
bool is_element_named(const Node& node, std::string_view name);

// The element found by the lookup rule and the `metadata` element that holds it; both null when
// there is none (no svg element, no metadata, or no such element in any metadata child).
struct MetadataEntry {
  const Node* metadata = nullptr;
  const Node* element = nullptr;
};
MetadataEntry find_metadata_entry(const Node& root, std::string_view local_name);

// The document element ("document"), or null.
const Node* find_document_element(const Node& root);

// The `metadata` child of `svg` to write into: the first that holds an element named
// `preferred`, else the first `metadata` child; null when there is none.
const Node* choose_metadata(const Node& svg, std::string_view preferred);

// A new `metadata` element holding "\n    " and "\n  ".
Node make_metadata_element();

// The nid of the `metadata` element to write into (see choose_metadata), creating one as the
// first child of the svg element when there is none; 0 when there is no svg element or the
// insertion failed.
std::uint64_t ensure_metadata(Transaction& tx, Scene& scene, std::string_view preferred);

// Commits `tx` when it holds changes and returns true; otherwise rolls it back and returns false.
bool commit_if_changed(Scene& scene, Transaction& tx);

}  // namespace svgscene

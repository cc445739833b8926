// Helpers every module above the scene uses to find and build document structure: document
// order of node ids, the root element, the defs element, lookups by id, matrix text, and the
// editor's namespace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// The namespace URI bound to the "fnwa" prefix by every writer of editor metadata.
inline constexpr const char* kFenwaNamespace = "http://fenwa.com/ns/editor";

// A copy of `nids` in pre-order of the tree; ids not in the tree go last, in the given order.
std::vector<std::uint64_t> sort_by_document_order(const Scene& scene,
                                                  const std::vector<std::uint64_t>& nids);
// The same (the name the path operations use).
std::vector<std::uint64_t> sort_in_document_order(const Scene& scene,
                                                  const std::vector<std::uint64_t>& nids);
// The comparison behind both: an id's rank is its position in `position` (built from the
// pre-order list `all` of the root's descendants, first occurrence counting), or all.size() when
// absent, so that ids no longer in the document sort last.
bool document_order_less(const std::unordered_map<std::uint64_t, std::size_t>& position,
                         const std::vector<std::uint64_t>& all, std::uint64_t a, std::uint64_t b);

// "matrix(a,b,c,d,e,f)" with shortest round-trip numbers.
std::string matrix_string(const Mat3& m);

// The document's root element: the first top-level svg element, else the first top-level
// element; null when there is none.
const Node* document_root_element(const Node& root);

// The nid of the first `defs` child of the root element; 0 when there is none.
std::uint64_t find_defs(const Scene& scene);

// Makes sure the element can hold children: an empty-element node (written "<x/>") is replaced,
// inside the transaction, by an open copy that keeps its nid and attributes. Returns the nid, or
// 0 when it does not resolve.
std::uint64_t open_for_children(Scene& scene, Transaction& tx, std::uint64_t nid);

// The document's defs, made (as the root element's first child) when missing; 0 when the
// document has no root element.
std::uint64_t ensure_defs(Scene& scene, Transaction& tx);

// The first element in pre-order (the start node first) whose `id` equals `id`.
const Node* find_element_by_id(const Node& start, std::string_view id);

// Adds `qualified`="uri" to the element when it has no attribute of exactly that name. Recorded
// in the transaction; an existing declaration is never changed.
void declare_namespace(Transaction& tx, Scene& scene, std::uint64_t element_nid,
                       const std::string& qualified, const std::string& uri);

}  // namespace svgscene

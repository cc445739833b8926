// Fresh nodes for the structure edits. New nodes carry nid 0: the transaction that inserts them
// stamps fresh ids.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/node.h"

namespace svgscene {

// An open element: the tag, its kind from classify, the attributes in the given order (each
// made with make_attr), start-tag end ">", end tag "</" tag ">", no children, nid 0.
Node make_element(const std::string& tag,
                  const std::vector<std::pair<std::string, std::string>>& attrs = {});

// The same element in its empty-element form: start-tag end "/>", no end tag, self-closing.
Node make_empty_element(const std::string& tag,
                        const std::vector<std::pair<std::string, std::string>>& attrs = {});

// Sets attributes on a node that no scene holds yet, pair by pair: the first attribute whose
// whole stored name (prefix included, case-sensitive) equals the pair's name takes the value in
// place, keeping its position, white space and quote; otherwise make_attr of the pair is
// appended. Unlike Node::find, "href" does not match "xlink:href". A name given twice ends with
// its last value.
void node_set_attrs(Node& node, const std::vector<std::pair<std::string, std::string>>& attrs);

// Removes, in place and outside any transaction, every attribute whose local name equals `name`;
// the others keep their order.
void fnwa_node_remove_attr(Node& node, std::string_view name);

// A text node holding exactly `text` (the caller escapes it).
Node make_text(const std::string& text);

// One blank before the name, double quotes, the value unescaped; written from its parts, so the
// writer escapes the value.
Attr make_attr(const std::string& name, const std::string& value);

// Turns an element made by make_element into its empty-element form ("/>", no end tag).
void make_self_closing(Node& element);

// Turns an empty-element node into an open one that can hold children: "/>" becomes ">" (white
// space before it kept) and the end tag is written. Open elements are left alone.
void reopen_element(Node& element);

// What rebuilt_copy leaves out of every element of the copy.
enum class CopyDrop {
  nothing,
  first_id,   // the first attribute whose local name is "id"
  nid_attrs,  // every attribute whose local name is "data-fnwa-nid"
};

// A deep copy to insert or write as new: every nid 0, every attribute of every element written
// from its name and value, every start tag closed anew ("/>" when stored self-closing, else ">"),
// as for a node whose attributes were edited. Walks with an explicit stack.
Node rebuilt_copy(const Node& node, CopyDrop drop);

}  // namespace svgscene

// "Change Case": upper, lower, title and sentence case over the ASCII letters of text, in a live
// edit (TextEditor::change_case) and on whole text objects through a transaction. Every other
// byte stays as it is, so byte and grapheme counts never change and character styles stay put.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// True for "upper", "lower", "title" and "sentence".
bool is_text_case_name(std::string_view name);

// The text converted; a name outside the four applies the sentence rule.
std::string apply_text_case(const std::string& text, const std::string& name);

// Converts every selected <text> element in its own "Change Case" transaction, committed
// whatever the result; true when some text changed.
bool set_text_case(Scene& scene, const std::vector<std::uint64_t>& nids, const std::string& name);
// The same inside the caller's transaction; the nid of every changed text is appended to
// `changed` when given. Does not commit.
bool set_text_case(Scene& scene, const std::vector<std::uint64_t>& nids, const std::string& name,
                   Transaction& tx, std::vector<std::uint64_t>* changed);

// Replaces every child of `nid` by one character-data child holding `plain` (escaped); an empty
// text leaves the node without children.
void replace_node_text(Scene& scene, Transaction& tx, std::uint64_t nid, const std::string& plain);

}  // namespace svgscene

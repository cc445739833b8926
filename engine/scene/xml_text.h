// Text rules shared by the document-structure writers and readers: escaping of text placed in
// text nodes, decoding of character references met in stored text, and XML name checks for
// names that arrive from outside the editor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scene/utf8.h"
#include "scene/writer.h"  // escape_text

namespace svgscene {

// Decodes "&lt;", "&gt;", "&amp;", "&quot;", "&apos;" and numeric references ("&#N;",
// "&#xH;"). An "&" whose ";" is missing or lies more than 10 characters further, an unknown
// name, or digits that do not convert are copied literally. A reference to a value that has no
// UTF-8 form allowed in a document (U+0000, a surrogate, or above U+10FFFF) is dropped.
std::string decode_text_references(std::string_view text);

// XML 1.0 names over UTF-8 text. A malformed UTF-8 sequence is never part of a name.
bool is_xml_name(std::string_view name);    // Name: may hold colons
bool is_xml_ncname(std::string_view name);  // NCName: no colon
bool is_xml_qname(std::string_view name);   // NCName, or NCName ":" NCName

// `text` made an NCName: every character that cannot stand in one (a malformed UTF-8 byte
// included) becomes "_", and "_" goes in front when the first character cannot start one.
// Empty text stays empty.
std::string sanitize_ncname(std::string_view text);

}  // namespace svgscene

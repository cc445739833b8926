#include "text/editing/text_case.h"

#include <algorithm>
#include <utility>

#include "scene/node_builders.h"
#include "text/editing/text_codecs.h"
#include "text/editing/text_editor.h"
#include "text/editing/text_style_values.h"

namespace svgscene {

namespace {

bool is_blank_byte(char c) { return c == ' ' || (c >= 9 && c <= 13); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string stored_text(const Node& element) {
  std::string out;
  collect_text(element, out);
  return out;
}

// Puts a character-data node holding `plain` (escaped) where the node `id` stands.
void replace_text_node(Scene& scene, Transaction& tx, std::uint64_t id, const std::string& plain) {
  const Node* parent = scene.parent_of(id);
  if (!parent) return;
  const std::uint64_t parent_nid = parent->nid;
  std::uint64_t index = 0;
  while (index < parent->children.size() && parent->children[index].nid != id) ++index;
  tx.remove(id);
  tx.insert(parent_nid, index, make_text(xml_text_encode(plain)));
}

// Converts the character data below `element` node by node, each node keeping its place, so
// that text on a path keeps its textPath and runs keep their attributes. Title and sentence
// case need the text before each node, so the whole text is converted once and handed out in
// the nodes' lengths (the conversion keeps every length).
void convert_text_nodes(Scene& scene, const Node& element, const std::string& name, Transaction& tx,
                        bool& changed) {
  std::vector<std::pair<std::uint64_t, std::string>> nodes;  // nid, decoded text
  std::string whole;
  for_each_text_node(element, [&](const Node& n) {
    nodes.emplace_back(n.nid, xml_text_decode(n.text));
    whole += nodes.back().second;
  });
  const std::string converted = apply_text_case(whole, name);
  std::size_t at = 0;
  for (const auto& [id, decoded] : nodes) {
    const std::string piece = converted.substr(at, decoded.size());
    at += decoded.size();
    if (piece == decoded) continue;
    replace_text_node(scene, tx, id, piece);
    changed = true;
  }
}

}  // namespace

bool is_text_case_name(std::string_view name) {
  return name == "upper" || name == "lower" || name == "title" || name == "sentence";
}

std::string apply_text_case(const std::string& text, const std::string& name) {
  std::string out = text;
  if (name == "upper") {
    for (char& c : out) c = upper(c);
    return out;
  }
  if (name == "lower") {
    for (char& c : out) c = lower(c);
    return out;
  }
  if (name == "title") {
    bool word_start = true;
    for (char& c : out) {
      if (is_blank_byte(c)) {
        word_start = true;
        continue;
      }
      c = word_start ? upper(c) : lower(c);
      word_start = false;
    }
    return out;
  }
  for (char& c : out) c = lower(c);
  std::size_t i = 0;
  while (i < out.size() && is_blank_byte(out[i])) ++i;
  if (i == out.size()) return out;
  out[i] = upper(out[i]);
  for (++i; i < out.size(); ++i) {
    const char c = out[i];
    if ((c != '.' && c != '!' && c != '?') || i + 1 >= out.size() || !is_blank_byte(out[i + 1])) {
      continue;
    }
    std::size_t j = i + 1;
    while (j < out.size() && is_blank_byte(out[j])) ++j;
    if (j < out.size()) out[j] = upper(out[j]);
    i = j;
  }
  return out;
}

void replace_node_text(Scene& scene, Transaction& tx, std::uint64_t nid, const std::string& plain) {
  const Node* node = scene.find(nid);
  if (!node) return;
  std::vector<std::uint64_t> ids;
  for (const Node& c : node->children) ids.push_back(c.nid);
  for (std::uint64_t id : ids) tx.remove(id);
  if (plain.empty()) return;
  tx.insert(nid, 0, make_text(xml_text_encode(plain)));
}

bool set_text_case(Scene& scene, const std::vector<std::uint64_t>& nids, const std::string& name,
                   Transaction& tx, std::vector<std::uint64_t>* changed) {
  if (!is_text_case_name(name) || nids.empty()) return false;
  std::vector<std::uint64_t> texts;
  for (std::uint64_t id : nids) {
    const Node* n = scene.find(id);
    if (n && n->is_element() && localName(n->tag) == "text") texts.push_back(id);
  }
  bool any = false;
  const auto note = [&](std::uint64_t id) {
    if (changed) changed->push_back(id);
    any = true;
  };
  for (std::uint64_t id : texts) {
    const Node* element = scene.find(id);
    if (!element) continue;
    std::vector<std::uint64_t> spans;
    for (const Node& c : element->children) {
      if (c.is_element() && localName(c.tag) == "tspan") spans.push_back(c.nid);
    }
    // The converted text of every tspan line that changes.
    std::vector<std::pair<std::uint64_t, std::string>> pairs;
    for (std::uint64_t span : spans) {
      const Node* s = scene.find(span);
      if (!s) continue;
      const std::string decoded = xml_text_decode(stored_text(*s));
      std::string converted = apply_text_case(decoded, name);
      if (converted != decoded) pairs.emplace_back(span, std::move(converted));
    }
    if (const Attr* source = element->find("data-fnwa-text")) {
      const std::string encoded =
          xml_text_encode(apply_text_case(xml_text_decode(source->value), name));
      const bool attr_changed = encoded != source->value;
      if (!attr_changed && pairs.empty()) continue;
      if (attr_changed) tx.set_attr(id, "data-fnwa-text", encoded);
      for (const auto& [span, plain] : pairs) replace_node_text(scene, tx, span, plain);
      note(id);
      continue;
    }
    bool text_changed = false;
    if (!spans.empty()) {
      // Characters beside the tspans (unstyled runs of a styled line) convert in place; the
      // blanks between positioned lines of a pretty-printed file do not count.
      bool beside = false;
      for (const Node& c : element->children) {
        beside = beside || (c.type == NodeType::Text && xml_text_decode(c.text).find_first_not_of(
                                                            " \t\n\r") != std::string::npos);
      }
      if (beside) {
        convert_text_nodes(scene, *element, name, tx, text_changed);
      } else {
        for (const auto& [span, plain] : pairs) replace_node_text(scene, tx, span, plain);
        text_changed = !pairs.empty();
      }
    } else {
      const Node* path = nullptr;
      for (const Node& c : element->children) {
        if (c.is_element() && (localName(c.tag) == "textPath" || localName(c.tag) == "textpath")) {
          path = &c;
        }
      }
      if (path) {
        // Text on a path: only the characters change; the textPath and its reference stay.
        convert_text_nodes(scene, *element, name, tx, text_changed);
      } else {
        const std::string decoded = xml_text_decode(stored_text(*element));
        const std::string converted = apply_text_case(decoded, name);
        if (converted != decoded) {
          replace_node_text(scene, tx, id, converted);
          text_changed = true;
        }
      }
    }
    if (text_changed) note(id);
  }
  return any;
}

bool set_text_case(Scene& scene, const std::vector<std::uint64_t>& nids, const std::string& name) {
  Transaction tx = scene.begin("Change Case", false);
  const bool changed = set_text_case(scene, nids, name, tx, nullptr);
  scene.commit(tx);
  return changed;
}

bool TextEditor::change_case(const std::string& name) {
  if (!editable || !is_text_case_name(name)) return false;
  std::size_t lo = std::min(anchor, caret);
  std::size_t hi = std::max(anchor, caret);
  if (lo == hi) {
    lo = 0;
    hi = grapheme_count();
  }
  if (lo == hi) return false;
  const std::size_t b0 = byteOfGrapheme(lo);
  const std::size_t b1 = byteOfGrapheme(hi);
  if (b1 <= b0 || text.size() < b1) return false;
  const std::string bytes = text.substr(b0, b1 - b0);
  const std::string converted = apply_text_case(bytes, name);
  if (converted == bytes) return false;
  if (!tx) tx.emplace(scene.begin("Change Case", false));
  goal_x_valid = false;
  text.replace(b0, b1 - b0, converted);
  // Case changes keep every byte count, so canvas clusters stay valid: only the lines change.
  recomputeLines();
  anchor = std::min(lo, grapheme_count());
  caret = std::min(hi, grapheme_count());
  writeContent();
  return true;
}

}  // namespace svgscene

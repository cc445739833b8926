#include "geometry/distort/text_outlines.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "scene/node_builders.h"
#include "scene/style_decl.h"
#include "scene/tree_helpers.h"

namespace svgscene {

namespace {

bool is_text(const Node& n) { return n.is_element() && classify(n.tag) == ElementKind::text; }

bool is_paint_attr(std::string_view lower) {
  static constexpr std::string_view kPaint[] = {"fill",
                                                "fill-opacity",
                                                "fill-rule",
                                                "stroke",
                                                "stroke-width",
                                                "stroke-opacity",
                                                "stroke-linecap",
                                                "stroke-linejoin",
                                                "stroke-miterlimit",
                                                "stroke-dasharray",
                                                "stroke-dashoffset",
                                                "opacity",
                                                "color",
                                                "class",
                                                "mix-blend-mode",
                                                "paint-order"};
  return std::find(std::begin(kPaint), std::end(kPaint), lower) != std::end(kPaint);
}

// Attributes that mean something only to text, and the facade's node id.
bool is_text_only_attr(std::string_view lower) {
  static constexpr std::string_view kPlain[] = {
      "x", "y", "dx", "dy", "rotate", "textlength", "lengthadjust", "space", "data-fnwa-nid"};
  if (std::find(std::begin(kPlain), std::end(kPlain), lower) != std::end(kPlain)) return true;
  constexpr std::string_view kPrefix = "data-fnwa-";
  if (lower.substr(0, kPrefix.size()) != kPrefix) return false;
  static constexpr std::string_view kSuffixes[] = {
      "text",   "para",       "area",       "leading",  "tracking", "charstyles", "areapad",
      "thread", "threadnext", "threadprev", "threadid", "textpath", "onpath"};
  const std::string_view rest = lower.substr(kPrefix.size());
  return std::find(std::begin(kSuffixes), std::end(kSuffixes), rest) != std::end(kSuffixes);
}

void set_pair(std::vector<std::pair<std::string, std::string>>& pairs, const std::string& name,
              const std::string& value) {
  for (auto& p : pairs) {
    if (p.first == name) {
      p.second = value;
      return;
    }
  }
  pairs.emplace_back(name, value);
}

// The texts to convert, each once, in document order; no recursion.
std::vector<std::uint64_t> collect_texts(const Scene& scene,
                                         const std::vector<std::uint64_t>& nids) {
  std::vector<std::uint64_t> out;
  std::unordered_set<std::uint64_t> taken;
  std::vector<const Node*> stack;
  for (std::uint64_t nid : sort_by_document_order(scene, nids)) {
    const Node* top = scene.find(nid);
    if (top == nullptr || !top->is_element()) continue;
    stack.assign(1, top);
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (is_text(*n)) {
        if (taken.insert(n->nid).second) out.push_back(n->nid);
        continue;
      }
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
        if (it->is_element()) stack.push_back(&*it);
    }
  }
  return out;
}

// The group that replaces `text`, built while the pieces still point into the tree.
Node build_outline_group(const Node& text, const std::vector<TextOutlinePiece>& pieces,
                         const IdSource& ids) {
  Node group = make_element("g");
  for (const Attr& a : text.attrs)
    if (!is_text_only_attr(trim_lower(localName(a.name)))) group.attrs.push_back(a);

  // Parents of every node below the text, to climb from a piece's source back to the text.
  std::unordered_map<const Node*, const Node*> parent_of;
  std::vector<const Node*> stack{&text};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    for (const Node& c : n->children) {
      parent_of.emplace(&c, n);
      stack.push_back(&c);
    }
  }

  std::vector<const Node*> chain;
  for (const TextOutlinePiece& piece : pieces) {
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.emplace_back("d", piece.d);
    pairs.emplace_back("id", ids());
    std::string style;
    chain.clear();
    if (piece.source != nullptr && parent_of.count(piece.source)) {
      for (auto it = parent_of.find(piece.source); it != parent_of.end() && it->second != &text;
           it = parent_of.find(it->second)) {
        if (it->second->is_element()) chain.push_back(it->second);
      }
      std::reverse(chain.begin(), chain.end());  // outermost first
    }
    for (const Node* el : chain) {
      for (const Attr& a : el->attrs) {
        const std::string lower = trim_lower(localName(a.name));
        if (is_paint_attr(lower)) {
          set_pair(pairs, a.name, a.value);
        } else if (lower == "style" && !a.value.empty()) {
          if (!style.empty() && style.back() != ';') style += ';';
          style += a.value;
        }
      }
    }
    if (!style.empty()) pairs.emplace_back("style", style);
    if (!piece.fill.empty()) {
      set_pair(pairs, "fill", piece.fill);
      if (!piece.fillOpacity.empty()) set_pair(pairs, "fill-opacity", piece.fillOpacity);
    }
    group.children.push_back(make_empty_element("path", pairs));
  }
  return group;
}

}  // namespace

TextOutlineResult text_to_outlines(Scene& scene, Transaction& tx,
                                   const std::vector<std::uint64_t>& nids, const IdSource& ids,
                                   const TextOutlinePieceFn& outline) {
  TextOutlineResult result;
  if (!ids || !outline) return result;
  for (std::uint64_t nid : collect_texts(scene, nids)) {
    const Node* text = scene.find(nid);
    if (text == nullptr || !text->is_element()) {
      ++result.skipped;
      continue;
    }
    const std::vector<TextOutlinePiece> pieces = outline(scene.root(), *text);
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (pieces.empty() || !find_parent_and_index(scene.root(), nid, parent, index)) {
      ++result.skipped;
      continue;
    }
    Node group = build_outline_group(*text, pieces, ids);
    const std::uint64_t made = tx.insert(parent, index, std::move(group));
    if (made == 0) {
      ++result.skipped;
      continue;
    }
    tx.remove(nid);
    result.groups.push_back(made);
    ++result.converted;
  }
  result.ok = !result.groups.empty();
  return result;
}

TextOutlineResult create_outlines(Scene& scene, const std::vector<std::uint64_t>& nids,
                                  const IdSource& ids, const TextOutlinePieceFn& outline) {
  if (!ids || !outline) return {};
  Transaction tx = scene.begin("Create Outlines", false);
  TextOutlineResult result = text_to_outlines(scene, tx, nids, ids, outline);
  if (!result.groups.empty()) tx.set_selection(result.groups);
  scene.commit(tx);
  return result;
}

}  // namespace svgscene

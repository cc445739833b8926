#include "document/appearance/unshadowed.h"

#include <cctype>

#include "scene/attr_labels.h"
#include "scene/style_decl.h"

namespace svgscene {
namespace {

std::string lower_ascii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void add_decl(std::vector<StyleDecl>& out, std::string_view piece) {
  const std::size_t colon = piece.find(':');
  if (colon == std::string_view::npos) return;
  std::string name = lower_ascii(trim_whitespace(piece.substr(0, colon)));
  if (name.empty()) return;
  out.push_back({std::move(name), trim_whitespace(piece.substr(colon + 1))});
}

}  // namespace

std::vector<StyleDecl> parse_style_decls(std::string_view style) {
  std::vector<StyleDecl> out;
  for (std::size_t start = 0; start < style.size();) {
    const std::size_t end = style_declaration_end(style, start);
    add_decl(out, style.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string serialize_style_decls(const std::vector<StyleDecl>& decls) {
  std::string out;
  for (const StyleDecl& d : decls) {
    if (!out.empty()) out.push_back(' ');
    out += d.name;
    out += ": ";
    out += d.value;
    out.push_back(';');
  }
  return out;
}

void tx_set_attr_unshadowed(Transaction& tx, const Node& node, const std::string& name,
                            const std::optional<std::string>& value) {
  tx.set_attr(node.nid, name, value);
  const Attr* style = node.find("style");
  if (!style || style->value.empty()) return;
  const std::string key = lower_ascii(trim_whitespace(name));
  std::vector<StyleDecl> decls = parse_style_decls(style->value);
  const std::size_t before = decls.size();
  std::erase_if(decls, [&](const StyleDecl& d) { return d.name == key; });
  if (decls.size() == before) return;
  std::string text = serialize_style_decls(decls);
  if (text.empty())
    tx.set_attr(node.nid, "style", std::nullopt);
  else
    tx.set_attr(node.nid, "style", std::move(text));
}

EditResult commit_edit(Scene& scene, Transaction& tx) {
  EditResult r;
  r.ok = true;
  r.count = tx.set.changes.size();
  r.changed = r.count > 0;
  scene.commit(tx);
  return r;
}

EditResult set_attr_unshadowed(Scene& scene, const std::vector<std::uint64_t>& nids,
                               const std::string& name, const std::optional<std::string>& value) {
  std::vector<std::uint64_t> kept;
  for (std::uint64_t nid : nids)
    if (scene.find(nid)) kept.push_back(nid);
  if (kept.empty()) return {};
  return set_attr_unshadowed_labeled(scene, kept, name, value, attr_change_label(name));
}

EditResult set_attr_unshadowed_labeled(Scene& scene, const std::vector<std::uint64_t>& nids,
                                       const std::string& name,
                                       const std::optional<std::string>& value,
                                       const std::string& label) {
  if (nids.empty()) return {};
  Transaction tx = scene.begin(label, false);
  for (std::uint64_t nid : nids)
    if (const Node* n = scene.find(nid)) tx_set_attr_unshadowed(tx, *n, name, value);
  return commit_edit(scene, tx);
}

}  // namespace svgscene

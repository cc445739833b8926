#include "document/paint/pattern_fill.h"

#include <algorithm>
#include <cctype>

#include "document/paint/paint_servers.h"
#include "scene/attr_labels.h"
#include "scene/node_builders.h"
#include "scene/transaction.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"
#include "scene/xml_text.h"
#include "svg/sanitize.h"

namespace svgscene {
namespace {

constexpr const char* kChildNotValid = "pattern child not valid";

// Prefixes the editor knows how to declare when the document lacks them.
const char* known_namespace(std::string_view prefix) {
  if (prefix == "xlink") return kXLinkNamespace;
  if (prefix == "se") return kSvgEditNamespace;
  if (prefix == "fnwa") return kFenwaNamespace;
  if (prefix == "svg") return "http://www.w3.org/2000/svg";
  return nullptr;
}

std::string_view prefix_of(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

bool declares(const std::vector<std::pair<std::string, std::string>>& attrs,
              std::string_view prefix) {
  return std::any_of(attrs.begin(), attrs.end(), [&](const auto& a) {
    return prefix_of(a.first) == "xmlns" && a.first.substr(6) == prefix;
  });
}

bool root_declares(const Node* root, std::string_view prefix) {
  if (root == nullptr) return false;
  for (const Attr& a : root->attrs)
    if (prefix_of(a.name) == "xmlns" && std::string_view(a.name).substr(6) == prefix) return true;
  return false;
}

bool is_script_tag(std::string_view tag) {
  const std::string_view local = localName(tag);
  if (local.size() != 6) return false;
  std::string lower;
  for (char c : local)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return lower == "script";
}

// The checks of check_pattern_children; `declare` receives the prefixes the root must bind.
std::string plan_children(const Node* root, const std::vector<PatternChild>& children,
                          std::vector<std::string>* declare) {
  for (const PatternChild& c : children) {
    if (!is_xml_qname(c.tag) || is_script_tag(c.tag) || prefix_of(c.tag) == "xmlns")
      return kChildNotValid;
    std::vector<std::string_view> prefixes{prefix_of(c.tag)};
    for (std::size_t i = 0; i < c.attrs.size(); ++i) {
      const auto& [name, value] = c.attrs[i];
      if (!is_xml_qname(name) || svgnorm::is_event_handler(name) || svgnorm::is_script_link(value))
        return kChildNotValid;
      // A name written twice makes the start tag unreadable.
      for (std::size_t j = 0; j < i; ++j)
        if (c.attrs[j].first == name) return kChildNotValid;
      prefixes.push_back(prefix_of(name));
    }
    for (std::string_view p : prefixes) {
      if (p.empty() || p == "xml" || p == "xmlns" || declares(c.attrs, p) || root_declares(root, p))
        continue;
      if (known_namespace(p) == nullptr) return kChildNotValid;
      if (declare != nullptr && std::find(declare->begin(), declare->end(), p) == declare->end())
        declare->emplace_back(p);
    }
  }
  return {};
}

}  // namespace

Node build_pattern_element(const PatternSpec& spec) {
  std::vector<std::pair<std::string, std::string>> attrs = {{"patternUnits", "userSpaceOnUse"}};
  if (spec.x != 0) attrs.emplace_back("x", fmt_num4(spec.x));
  if (spec.y != 0) attrs.emplace_back("y", fmt_num4(spec.y));
  attrs.emplace_back("width", fmt_num4(spec.width));
  attrs.emplace_back("height", fmt_num4(spec.height));
  if (!spec.transform.empty()) attrs.emplace_back("patternTransform", spec.transform);
  Node pattern = make_element("pattern", attrs);
  for (const PatternChild& c : spec.children) {
    Node child = c.self_closing && c.text.empty() ? make_empty_element(c.tag, c.attrs)
                                                  : make_element(c.tag, c.attrs);
    if (!c.text.empty()) child.children.push_back(make_text(escape_text(c.text)));
    pattern.children.push_back(std::move(child));
  }
  return pattern;
}

std::string children_markup(const Node& node) {
  std::string out;
  for (const Node& c : node.children)
    if (c.is_element()) out += serialize(c);
  return out;
}

std::string check_pattern_children(const Node& root_element,
                                   const std::vector<PatternChild>& children) {
  return plan_children(&root_element, children, nullptr);
}

SetGradientResult set_pattern_fill(Scene& scene, const std::vector<std::uint64_t>& nids,
                                   PaintTarget target, const PatternSpec& spec,
                                   const std::string& new_id,
                                   const std::vector<std::string>& clear_names) {
  SetGradientResult res;
  std::vector<std::uint64_t> targets = existing_elements(scene, nids);
  if (targets.empty()) {
    res.error = "empty selection";
    return res;
  }
  if (!(spec.width > 0) || !(spec.height > 0)) {
    res.error = "pattern needs width/height > 0";
    return res;
  }
  if (spec.children.empty()) {
    res.error = "pattern needs content";
    return res;
  }
  const Node* root = document_root_element(scene.root());
  const std::uint64_t root_nid = root != nullptr ? root->nid : 0;
  std::vector<std::string> declare;
  res.error = plan_children(root, spec.children, &declare);
  if (!res.error.empty()) return res;

  Node candidate = build_pattern_element(spec);
  const Node* match = nullptr;
  {
    std::vector<const Node*> patterns;
    collect_elements_of_kind(scene.root(), ElementKind::pattern, patterns);
    const auto signature = attribute_signature(candidate);
    const std::string markup = children_markup(candidate);
    for (const Node* p : patterns) {
      if (attribute_signature(*p) == signature && children_markup(*p) == markup) {
        match = p;
        break;
      }
    }
  }
  const std::string name = paintTargetName(target);
  Transaction tx = scene.begin(attr_change_label(name), false);
  std::string paint_id = new_id;
  if (match != nullptr && !match->attr("id").empty()) {
    res.reused = true;
    res.nid = match->nid;
    paint_id = match->attr("id");
  } else {
    res.nid = insert_paint_server_def(scene, tx, std::move(candidate), new_id);
    if (res.nid == 0) {
      scene.rollback(tx);
      res.error = "insertDef failed";
      return res;
    }
    // The children's prefixes must be bound where the file is read back.
    for (const std::string& p : declare)
      declare_namespace(tx, scene, root_nid, "xmlns:" + p, known_namespace(p));
  }
  const std::string url = "url(#" + paint_id + ")";
  for (std::uint64_t nid : expand_paint_targets(scene, targets, target))
    set_paint_attr(tx, scene, nid, name, url);
  for (std::uint64_t nid : targets)
    for (const std::string& clear : clear_names) tx.set_attr(nid, clear, std::nullopt);
  tx.set_selection(std::move(targets));
  scene.commit(tx);
  res.ok = true;
  res.id = paint_id;
  return res;
}

bool set_solid_fill(Scene& scene, const std::vector<std::uint64_t>& nids, PaintTarget target,
                    const std::string& paint) {
  std::vector<std::uint64_t> kept = existing_elements(scene, nids);
  if (kept.empty()) return false;
  const std::string name = paintTargetName(target);
  Transaction tx = scene.begin(attr_change_label(name), false);
  for (std::uint64_t nid : kept) set_paint_attr(tx, scene, nid, name, paint);
  tx.set_selection(std::move(kept));
  scene.commit(tx);
  return true;
}

}  // namespace svgscene

#include "generators/markup.h"

#include "scene/boxes.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/transaction.h"
#include "scene/tree_helpers.h"

namespace svgscene::gen {
namespace {

// The value part of an attribute's source text, still escaped as it was written.
std::string_view raw_value(std::string_view raw) {
  const std::size_t eq = raw.find('=');
  if (eq == std::string_view::npos) return {};
  std::size_t i = eq + 1;
  while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t' || raw[i] == '\n' || raw[i] == '\r'))
    ++i;
  if (i < raw.size() && (raw[i] == '"' || raw[i] == '\'')) {
    const char q = raw[i];
    const std::size_t end = raw.find(q, i + 1);
    if (end == std::string_view::npos) return raw.substr(i + 1);
    return raw.substr(i + 1, end - i - 1);
  }
  return raw.substr(i);
}

}  // namespace

namespace {

// A standalone document of the run's size around the generated elements, optionally clipped.
std::string preview_document(const GeneratorDef& def, std::string_view clip) {
  GeneratorDef copy = def;
  copy.x = 0;
  copy.y = 0;
  const GeneratorResult run = run_generator(copy);
  if (!run.ok) return {};
  const std::string w = format_number(copy.w), h = format_number(copy.h);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  out += w;
  out += "\" height=\"";
  out += h;
  out += "\" viewBox=\"0 0 ";
  out += w;
  out += ' ';
  out += h;
  out += "\">";
  if (clip.empty()) {
    out += run.svg;
    out += "</svg>";
    return out;
  }
  out += "<defs><clipPath id=\"fnwa-preview-mask\" clipPathUnits=\"userSpaceOnUse\">";
  out += clip;
  out += "</clipPath></defs><g clip-path=\"url(#fnwa-preview-mask)\">";
  out += run.svg;
  out += "</g></svg>";
  return out;
}

}  // namespace

std::string generator_preview_svg(const GeneratorDef& def) { return preview_document(def, {}); }

std::string generator_preview_masked_svg(const GeneratorDef& def, std::string_view clip) {
  return preview_document(def, clip);
}

std::string generator_group_markup(const GeneratorDef& def) {
  const GeneratorResult run = run_generator(def);
  if (!run.ok) return {};
  const GeneratorEntry* entry = find_generator(def.generator);
  std::string out = "<g data-name=\"";
  out += xml_attr_escape(entry != nullptr ? std::string_view(entry->name) : def.generator);
  out += "\" data-fnwa-generator=\"";
  out += xml_attr_escape(generator_def_json(def));
  out += "\">";
  out += run.svg;
  out += "</g>";
  return out;
}

std::string generator_def_attr(const Node& node) {
  if (!node.is_element()) return {};
  const Attr* a = node.find("data-fnwa-generator");
  if (a == nullptr || !a->has_value) return {};
  // Decode the value as it is written in the document, once: the source text of a value the
  // reader met, or the writer's form of one set by code (which keeps its character references).
  return xml_attr_unescape(raw_value(a->emit()));
}

std::string generator_preview_from_text(std::string_view def_text, double width, double height) {
  if (def_text.empty() || !(width >= 1) || !(height >= 1)) return {};
  GeneratorDef def;
  if (!generator_def_parse(def_text, def)) return {};
  def.x = 0;
  def.y = 0;
  def.w = width;
  def.h = height;
  return generator_preview_svg(def);
}

std::vector<std::uint64_t> generator_insert(Scene& scene, std::string_view def_text,
                                            const Rect& rect, std::uint64_t replacing,
                                            std::uint64_t parent, std::string_view label) {
  if (def_text.empty()) return {};
  GeneratorDef def;
  if (!generator_def_parse(def_text, def)) return {};
  def.x = rect.x0;
  def.y = rect.y0;
  def.w = rect.x1 - rect.x0;
  def.h = rect.y1 - rect.y0;
  const std::string markup = generator_group_markup(def);
  if (markup.empty()) return {};
  Document parsed = parse(markup);
  Node* group = nullptr;
  for (Node& child : parsed.root.children) {
    if (child.is_element()) {
      group = &child;
      break;
    }
  }
  if (group == nullptr) return {};
  clear_nids(*group);

  const Node* old = replacing != 0 ? scene.find(replacing) : nullptr;
  if (old != nullptr && generator_def_attr(*old).empty()) old = nullptr;
  std::uint64_t at_parent = 0;
  std::uint64_t index = 0;
  std::uint64_t clip_nid = 0;
  if (old != nullptr) {
    std::size_t child_index = 0;
    if (!find_parent_and_index(scene.root(), replacing, at_parent, child_index)) return {};
    index = child_index + 1;
    const std::string mask = old->attr("data-fnwa-mask");
    if (!mask.empty() && old->attr("clip-path") == "url(#" + mask + ")") {
      if (const Node* clip = find_element_by_id(scene.root(), mask)) clip_nid = clip->nid;
    }
  } else {
    const Node* target = parent != 0 ? scene.find(parent) : document_root_element(scene.root());
    if (target == nullptr || !target->is_element()) return {};
    at_parent = target->nid;
    index = target->children.size();
  }

  Transaction tx = scene.begin(label.empty() ? std::string("Create Pattern") : std::string(label));
  const std::uint64_t nid = tx.insert(at_parent, index, std::move(*group));
  if (nid == 0) {
    scene.rollback(tx);
    return {};
  }
  if (old != nullptr) {
    if (clip_nid != 0 && clip_nid != replacing) tx.remove(clip_nid);
    tx.remove(replacing);
  }
  tx.set_selection({nid});
  scene.commit(tx);
  return {nid};
}

std::string generator_def_for_node(const Scene& scene, std::uint64_t nid) {
  const Node* node = scene.find(nid);
  if (node == nullptr) return {};
  const std::string text = generator_def_attr(*node);
  if (text.empty()) return {};
  GeneratorDef def;
  if (!generator_def_parse(text, def)) return {};
  if (def.mode == "object" && !node->attr("clip-path").empty()) {
    Rect box;
    if (clip_region_box(scene.root(), *node, Mat3{}, box)) {
      def.x = box.x0;
      def.y = box.y0;
      def.w = box.x1 - box.x0;
      def.h = box.y1 - box.y0;
    }
  }
  return generator_def_json(def);
}

}  // namespace svgscene::gen

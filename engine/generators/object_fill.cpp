// Filling an object with a generator through a clip path made of its own shapes, and
// regenerating a generator group's content in place.
#include "generators/object_fill.h"

#include "generators/markup.h"
#include "scene/node_builders.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene::gen {
namespace {

std::string display_name(const GeneratorDef& def) {
  const GeneratorEntry* entry = find_generator(def.generator);
  return entry != nullptr ? entry->name : def.generator;
}

std::string content_markup(const std::string& name, const std::string& elements) {
  return "<g data-name=\"" + xml_attr_escape(name) + "\">" + elements + "</g>";
}

std::optional<std::size_t> index_in(const Node& parent, std::uint64_t nid) {
  for (std::size_t i = 0; i < parent.children.size(); ++i) {
    if (parent.children[i].nid == nid) return i;
  }
  return std::nullopt;
}

}  // namespace

bool parse_first_element(std::string_view markup, Node& out) {
  Document doc = parse(markup);
  for (Node& child : doc.root.children) {
    if (child.is_element()) {
      out = std::move(child);
      clear_nids(out);
      return true;
    }
  }
  return false;
}

std::uint64_t find_document_defs(const Scene& scene) {
  for (const Node& top : scene.root().children) {
    if (!top.is_element() || top.kind != ElementKind::svg) continue;
    for (const Node& child : top.children) {
      if (child.is_element() && localName(child.tag) == "defs") return child.nid;
    }
    return 0;
  }
  return 0;
}

GeneratorFillResult generator_fill_object(Scene& scene, std::uint64_t nid, const GeneratorDef& def,
                                          std::string_view label, const IdSource& ids,
                                          const TextOutliner& outliner) {
  GeneratorFillResult result;
  const Node* object = scene.find(nid);
  const Node* parent_node = scene.parent_of(nid);
  if (object == nullptr || parent_node == nullptr || !object->is_element() ||
      !parent_node->is_element()) {
    return result;
  }
  const std::uint64_t parent = parent_node->nid;
  const std::size_t object_index = index_in(*parent_node, nid).value_or(0);

  GeneratorDef run_def = def;
  run_def.mode = "object";
  const GeneratorResult run = run_generator(run_def);
  if (!run.ok) return result;
  const std::string name = display_name(run_def);
  const std::string json = generator_def_json(run_def);

  const GeneratorTarget target = generator_object_target(scene.root(), *object);
  std::vector<std::uint64_t> texts;
  if (target.kind == GeneratorTargetKind::Text) {
    texts.push_back(nid);
  } else if (target.kind == GeneratorTargetKind::Group) {
    std::int32_t count = 0;
    collect_mask_shapes(scene.root(), *object, "", "nonzero", 0, false, {}, false, nullptr, &texts,
                        count);
  }

  Transaction tx = scene.begin(label.empty() ? std::string("Create Pattern") : std::string(label));
  std::vector<std::uint64_t> outlines;
  std::uint64_t shapes = nid;
  const bool outlined = outliner && !texts.empty();
  if (outlined) {
    outlines = outliner(tx, texts);
    if (target.kind == GeneratorTargetKind::Text) shapes = outlines.empty() ? 0 : outlines.front();
  }
  std::vector<MaskItem> items;
  const std::int32_t kind = generator_mask_items(scene, shapes, target, outlines, items);
  if (outlined && kind == 0) {
    scene.rollback(tx);
    return generator_fill_object(scene, nid, def, label, ids, TextOutliner());
  }
  auto fail = [&] {
    scene.rollback(tx);
    return GeneratorFillResult{};
  };

  std::uint64_t group = 0, clip = 0;
  if (kind != 0) {
    const std::string group_id = ids ? ids() : std::string();
    const std::string clip_id = ids ? ids() : std::string();
    if (clip_id.empty()) return fail();
    const Node* holder = scene.find(parent);
    if (holder == nullptr) return fail();
    const std::size_t at = index_in(*holder, shapes).value_or(holder->children.size());
    std::vector<std::pair<std::string, std::string>> attrs;
    if (!group_id.empty()) attrs.emplace_back("id", group_id);
    attrs.emplace_back("data-name", name);
    attrs.emplace_back("clip-path", "url(#" + clip_id + ")");
    attrs.emplace_back("data-fnwa-mask", clip_id);
    attrs.emplace_back("data-fnwa-generator", json);
    group = tx.insert(parent, at, make_element("g", attrs));
    Node content;
    if (group == 0 || !parse_first_element(content_markup(name, run.svg), content)) return fail();
    tx.insert(group, 0, std::move(content));
    std::uint64_t defs = find_document_defs(scene);
    if (defs == 0) {
      std::uint64_t svg = 0;
      for (const Node& top : scene.root().children) {
        if (top.is_element() && top.kind == ElementKind::svg) {
          svg = top.nid;
          break;
        }
      }
      if (svg == 0) return fail();
      defs = tx.insert(svg, 0, make_element("defs"));
    }
    clip =
        tx.insert(defs, scene.find(defs)->children.size(),
                  make_element("clipPath", {{"id", clip_id}, {"clipPathUnits", "userSpaceOnUse"}}));
    if (clip == 0) return fail();
    // The attributes the shapes carry now, read before the moves below invalidate the index.
    std::vector<std::pair<std::string, std::string>> held(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Node* n = items[i].nid != 0 ? scene.find(items[i].nid) : &items[i].node;
      if (n != nullptr) held[i] = {n->attr("transform"), n->attr("clip-rule")};
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      const MaskItem& item = items[i];
      std::uint64_t placed = item.nid;
      if (placed != 0) {
        tx.reorder(placed, clip, i);
      } else {
        Node copy = item.node;
        std::erase_if(copy.attrs, [](const Attr& a) {
          const std::string_view local = localName(a.name);
          return local == "id" || local == "data-fnwa-nid";
        });
        placed = tx.insert(clip, i, std::move(copy));
      }
      if (placed == 0) continue;
      if (held[i].first != item.transform) {
        tx.set_attr(
            placed, "transform",
            item.transform.empty() ? std::nullopt : std::optional<std::string>(item.transform));
      }
      if (item.writes_clip_rule && held[i].second != item.fill_rule) {
        tx.set_attr(placed, "clip-rule", item.fill_rule);
      }
    }
    result.count = static_cast<std::int32_t>(items.size());
    const bool shapes_moved =
        target.kind == GeneratorTargetKind::Shape || target.kind == GeneratorTargetKind::Compound;
    if (!shapes_moved && shapes != 0 && scene.find(shapes) != nullptr) tx.remove(shapes);
  } else {
    Node unmasked;
    const std::string markup = "<g data-name=\"" + xml_attr_escape(name) +
                               "\" data-fnwa-generator=\"" + xml_attr_escape(json) + "\">" +
                               run.svg + "</g>";
    if (!parse_first_element(markup, unmasked)) return fail();
    group = tx.insert(parent, object_index, std::move(unmasked));
    if (group == 0) return fail();
    tx.remove(nid);
  }
  tx.set_selection({group});
  scene.commit(tx);
  result.ok = true;
  result.masked = kind != 0;
  result.group = group;
  result.clip_path = clip;
  result.kind = kind;
  return result;
}

GeneratorRefillResult generator_refill(Scene& scene, std::uint64_t nid, const GeneratorDef& def,
                                       std::string_view label) {
  GeneratorRefillResult result;
  const Node* group = scene.find(nid);
  if (group == nullptr || !group->is_element() || generator_def_attr(*group).empty()) return result;
  GeneratorDef run_def = def;
  run_def.mode = "object";
  const GeneratorResult run = run_generator(run_def);
  if (!run.ok) return result;
  const bool masked = !group->attr("clip-path").empty();
  const std::string name = display_name(run_def);
  std::vector<std::uint64_t> replaced;
  std::size_t at = group->children.size();
  for (std::size_t i = 0; i < group->children.size(); ++i) {
    const Node& child = group->children[i];
    if (!child.is_element()) continue;
    const std::string_view local = localName(child.tag);
    if (local == "defs" || local == "desc" || local == "title" || local == "clipPath" ||
        local == "metadata") {
      continue;
    }
    if (replaced.empty()) at = i;
    replaced.push_back(child.nid);
  }
  Node content;
  if (!parse_first_element(content_markup(name, run.svg), content)) return result;
  Transaction tx = scene.begin(label.empty() ? std::string("Update Pattern") : std::string(label));
  for (const std::uint64_t r : replaced) tx.remove(r);
  if (masked) {
    tx.insert(nid, at, std::move(content));
  } else {
    std::size_t i = at;
    for (Node& child : content.children) {
      if (child.is_element()) tx.insert(nid, i++, std::move(child));
    }
  }
  tx.set_attr(nid, "data-fnwa-generator", generator_def_json(run_def));
  tx.set_attr(nid, "data-name", name);
  tx.set_selection({nid});
  scene.commit(tx);
  result.ok = true;
  result.masked = masked;
  result.group = nid;
  return result;
}

}  // namespace svgscene::gen

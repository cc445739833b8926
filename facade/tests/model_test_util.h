// Small helpers of the model tests.
#pragma once

#include <string>

#include "facade/model.h"
#include "scene/node.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"

namespace fenwa::test {

inline const svgscene::Node* by_id(FNWASkiaModel& model, const std::string& id) {
  return model.master() ? svgscene::find_element_by_id(model.master()->root(), id) : nullptr;
}

inline const svgscene::Node* by_id(const svgscene::Document& doc, const std::string& id) {
  return svgscene::find_element_by_id(doc.root, id);
}

inline std::string svg(const std::string& body, const std::string& attrs = "") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\"" + attrs + ">" + body + "</svg>";
}

// One committed step that sets an attribute.
inline void commit_attr(FNWASkiaModel& model, std::uint64_t nid, const std::string& name,
                        const std::string& value, const std::string& label = "Edit") {
  svgscene::Scene& scene = *model.master();
  svgscene::Transaction tx = scene.begin(label);
  tx.set_attr(nid, name, value);
  scene.commit(tx);
}

}  // namespace fenwa::test

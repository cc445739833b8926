#include <cmath>
#include <exception>
#include <unordered_set>

#include "document/clipboard.h"
#include "facade/artwork_roots.h"
#include "facade/fnwa_visual_bounds.h"
#include "facade/layer_rows.h"
#include "facade/layer_thumbs.h"
#include "facade/model.h"
#include "facade/node_helpers.h"
#include "facade/save_passes.h"
#include "scene/svg_content.h"
#include "scene/transforms.h"
#include "scene/writer.h"

namespace fenwa {

using svgscene::Node;

namespace {

// Bounds the climb from a changed node to its artwork root.
constexpr int kMaxClimb = 4096;
// Bounds the definitions a result copies.
constexpr std::size_t kDefsBudget = 16777216;

// The artwork root above a changed node; 0 for changes to defs, the svg element, a layer itself
// or removed nodes.
std::uint64_t changed_root(const svgscene::Scene& scene, const Node& svg,
                           const std::unordered_set<std::uint64_t>& layers, std::uint64_t nid) {
  std::uint64_t m = nid;
  for (int step = 0; step < kMaxClimb; ++step) {
    const Node* node = scene.find(m);
    if (!node || m == svg.nid || !node->is_element() || svgscene::localName(node->tag) == "defs") {
      return 0;
    }
    const Node* parent = scene.parent_of(m);
    if (!parent) return 0;
    if (parent == &svg) return layers.count(m) ? 0 : m;
    if (layers.count(parent->nid)) return m;
    m = parent->nid;
  }
  return 0;
}

}  // namespace

std::vector<std::uint64_t> FNWASkiaModel::masterArtworkRootIds() const {
  if (!master_) return {};
  try {
    return fnwa_artwork_root_nids(*master_, fnwa_layer_nid_set(*master_));
  } catch (const std::exception&) {
    return {};
  }
}

std::optional<std::string> FNWASkiaModel::masterAIResultSVGSinceGeneration(
    std::uint64_t since, const std::vector<std::uint64_t>& baseline) const {
  if (!master_ || since == master_->revision()) return std::nullopt;
  try {
    const svgscene::Scene& scene = *master_;
    const Node* svg = svgscene::svg_content(scene.root());
    if (!svg) return std::string();
    const std::unordered_set<std::uint64_t> layers = fnwa_layer_nid_set(scene);
    const std::vector<std::uint64_t> roots = fnwa_artwork_root_nids(scene, layers);

    std::unordered_set<std::uint64_t> changed;
    std::vector<std::uint64_t> log;
    if (scene.changed_since(since, log)) {
      for (const std::uint64_t nid : log) {
        const std::uint64_t root = changed_root(scene, *svg, layers, nid);
        const Node* node = root ? scene.find(root) : nullptr;
        if (node && !fnwa_is_non_artwork(*node)) changed.insert(root);
      }
    } else {
      // The log no longer reaches the checkpoint: only roots new since then are known.
      const std::unordered_set<std::uint64_t> old(baseline.begin(), baseline.end());
      for (const std::uint64_t nid : roots) {
        if (!old.count(nid)) changed.insert(nid);
      }
    }

    std::string body;
    svgscene::Rect bounds;
    for (const std::uint64_t nid : roots) {
      if (!changed.count(nid)) continue;
      const Node* node = scene.find(nid);
      if (!node) continue;
      Node copy = *node;
      fnwa_strip_nid_attrs(copy);
      std::string markup = svgscene::serialize(copy);
      const Node* parent = scene.parent_of(nid);
      if (parent && parent != svg) {
        const svgscene::Mat3 m = svgscene::absolute_transform(scene.root(), parent->nid);
        if (!m.isIdentity()) {
          using svgscene::js_number_to_string;
          markup = "<g transform=\"matrix(" + js_number_to_string(m.a) + " " +
                   js_number_to_string(m.b) + " " + js_number_to_string(m.c) + " " +
                   js_number_to_string(m.d) + " " + js_number_to_string(m.e) + " " +
                   js_number_to_string(m.f) + ")\">" + markup + "</g>";
        }
      }
      body += markup;
      bounds.unite(fnwa_visual_bounds(scene.root(), *node));
    }
    if (body.empty()) return std::string();

    const std::string defs = svgscene::brush_markup_defs(scene.root(), body, kDefsBudget);
    const std::string styles = fnwa_defs_style_sheets(*svg);

    std::string size;
    if (bounds.x0 <= bounds.x1 && bounds.y0 < bounds.y1 && bounds.x0 < bounds.x1) {
      using svgscene::js_number_to_string;
      const double x = std::floor(bounds.x0);
      const double y = std::floor(bounds.y0);
      const double w = std::ceil(bounds.x1) - x;
      const double h = std::ceil(bounds.y1) - y;
      size = "width=\"" + js_number_to_string(w) + "\" height=\"" + js_number_to_string(h) +
             "\" viewBox=\"" + js_number_to_string(x) + " " + js_number_to_string(y) + " " +
             js_number_to_string(w) + " " + js_number_to_string(h) + "\"";
    } else {
      size = "viewBox=\"" + svgscene::escape_attribute_value(fnwa_document_viewbox(scene.root())) +
             "\"";
    }

    std::string out = fnwa_thumb_start_tag(size);
    if (!defs.empty() || !styles.empty()) out += "<defs>" + styles + defs + "</defs>";
    out += body;
    out += "</svg>";
    return fnwa_utf8_or_empty(out);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace fenwa

#include <exception>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "facade/link_rows.h"
#include "facade/model.h"
#include "facade/node_helpers.h"

namespace fenwa {

using svgscene::Node;

namespace {

const Node* image_node(const svgscene::Scene& scene, std::uint64_t nid) {
  const Node* node = scene.find(nid);
  return node && node->is_element() && node->tag == "image" ? node : nullptr;
}

}  // namespace

void FNWASkiaModel::kt5407Reset() {
  // A new revision even when the next document's rows equal the old ones (both empty, say): a
  // caller holding the old document's revision must not keep rows of a document that is gone.
  ++linkRev_;
  linkRows_.clear();
  linkValid_ = false;
  linkGen_ = 0;
  linkStruct_ = 0;
  kt5407ResetSymbols();
}

void FNWASkiaModel::kt5407SyncLinks() {
  if (!master_) return;
  const svgscene::Scene& scene = *master_;
  const std::uint64_t gen = scene.revision();
  const std::uint64_t shape = scene.structure_revision();
  bool changed = false;
  if (!(linkValid_ && gen == linkGen_ && shape == linkStruct_)) {
    std::vector<std::uint64_t> log;
    const bool logged = linkValid_ && scene.changed_since(linkGen_, log);
    const std::unordered_set<std::uint64_t> touched(log.begin(), log.end());
    if (logged && shape == linkStruct_) {
      for (FNWALinkRow& row : linkRows_) {
        if (!touched.count(row.nid)) continue;
        const Node* node = scene.find(row.nid);
        if (!node) continue;
        FNWALinkRow fresh = fnwa_link_row(*node, true);
        if (!(fresh == row)) {
          row = std::move(fresh);
          changed = true;
        }
      }
    } else {
      // Unchanged images keep their fingerprints: hashing large data URIs is the costly part.
      std::unordered_map<std::uint64_t, std::pair<std::uint64_t, bool>> kept;
      if (logged) {
        for (const FNWALinkRow& row : linkRows_) kept[row.nid] = {row.key, row.data};
      }
      std::vector<FNWALinkRow> rows;
      rows.reserve(linkRows_.size() + 8);
      std::vector<const Node*> stack{&scene.root()};
      while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        if (node->is_element() && node->tag == "image") {
          const auto old = kept.find(node->nid);
          if (old != kept.end() && !touched.count(node->nid)) {
            FNWALinkRow row = fnwa_link_row(*node, false);
            row.key = old->second.first;
            row.data = old->second.second;
            rows.push_back(std::move(row));
          } else {
            rows.push_back(fnwa_link_row(*node, true));
          }
        }
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
          stack.push_back(&*it);
        }
      }
      if (rows != linkRows_) {
        linkRows_ = std::move(rows);
        changed = true;
      }
    }
    linkValid_ = true;
    linkGen_ = gen;
    linkStruct_ = shape;
  }
  for (FNWALinkRow& row : linkRows_) {
    if (!row.id.empty()) continue;
    const Node* node = scene.find(row.nid);
    if (!node) continue;
    std::string id = fnwa_attr_exact(*node, "id").value_or(std::string());
    if (!id.empty()) {
      row.id = std::move(id);
      changed = true;
    }
  }
  if (changed) ++linkRev_;
}

std::optional<nlohmann::json> FNWASkiaModel::masterImageRowsAfterRevision(std::uint64_t revision,
                                                                          std::uint64_t* current) {
  if (!master_) {
    if (current) *current = linkRev_;
    return std::nullopt;
  }
  try {
    kt5407SyncLinks();
    if (current) *current = linkRev_;
    if (linkRev_ == revision) return std::nullopt;
    nlohmann::json out = nlohmann::json::array();
    for (const FNWALinkRow& row : linkRows_) out.push_back(fnwa_link_row_json(row));
    return out;
  } catch (const std::exception&) {
    linkValid_ = false;
    if (current) *current = ++linkRev_;
    return nlohmann::json::array();
  }
}

std::optional<std::string> FNWASkiaModel::masterImageHrefForNode(std::uint64_t nid,
                                                                 bool original) const {
  if (!master_) return std::nullopt;
  try {
    const Node* image = image_node(*master_, nid);
    if (!image) return std::nullopt;
    if (original) {
      if (std::optional<std::string> orig = fnwa_attr_exact(*image, "se:orig-href")) return orig;
    }
    return fnwa_image_href(*image);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterImageHrefDataForNode(std::uint64_t nid) const {
  if (!master_) return std::nullopt;
  try {
    const Node* image = image_node(*master_, nid);
    if (!image) return std::nullopt;
    if (std::optional<std::string> href = fnwa_attr_exact(*image, "xlink:href")) return href;
    return fnwa_attr_exact(*image, "href");
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace fenwa

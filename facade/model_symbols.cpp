#include <algorithm>
#include <exception>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "facade/model.h"
#include "facade/node_helpers.h"
#include "facade/sym_rows.h"

namespace fenwa {

using svgscene::Node;

namespace {

constexpr std::uint64_t kNeverBuilt = std::numeric_limits<std::uint64_t>::max();

}  // namespace

void FNWASkiaModel::kt5407ResetSymbols() {
  symRows_.clear();
  symRefIds_.clear();
  symValid_ = false;
  symGen_ = 0;
  symStruct_ = 0;
  symById_.clear();
  symStyles_.clear();
  symByIdGen_ = kNeverBuilt;
  symByIdStruct_ = kNeverBuilt;
  swatchUsage_ = svgscene::SwatchUsageIndex();
  ++symRev_;
}

void FNWASkiaModel::kt5407SyncSymbols() {
  if (!master_) return;
  const svgscene::Scene& scene = *master_;
  const std::uint64_t gen = scene.revision();
  const std::uint64_t shape = scene.structure_revision();
  if (symValid_ && gen == symGen_ && shape == symStruct_) return;
  const std::uint64_t next = symRev_ + 1;

  // Which symbols' previews changed: `all` for every one, else those in `touched`.
  bool rebuild = true;
  bool all = true;
  std::unordered_set<std::uint64_t> touched;
  std::vector<std::uint64_t> log;
  if (symValid_ && scene.changed_since(symGen_, log)) {
    std::sort(log.begin(), log.end());
    log.erase(std::unique(log.begin(), log.end()), log.end());
    bool relevant = shape != symStruct_;
    bool shared = false;
    bool everything = false;
    for (const std::uint64_t nid : log) {
      const Node* node = scene.find(nid);
      if (!node) continue;
      if (node->is_element() && (node->tag == "use" || node->tag == "symbol")) relevant = true;
      if (!symRefIds_.empty() && node->is_element()) {
        const std::optional<std::string> id = fnwa_attr_exact(*node, "id");
        if (id && symRefIds_.count(*id)) shared = true;
      }
      // The nearest symbol or defs above the change (the node itself first).
      for (const Node* up = node; up; up = scene.parent_of(up->nid)) {
        if (!up->is_element()) continue;
        if (up->tag == "symbol") {
          touched.insert(up->nid);
          relevant = true;
          break;
        }
        if (up->kind == svgscene::ElementKind::defs) {
          shared = true;
          break;
        }
      }
      if (shared && relevant) {
        everything = true;
        break;
      }
    }
    if (!everything) {
      all = false;
      if (!relevant) {
        rebuild = false;
        if (shared && !symRows_.empty()) {
          for (FNWASymRow& row : symRows_) row.version = next;
          symRev_ = next;
        }
      }
    }
  }

  if (rebuild) {
    std::vector<FNWASymRow> rows;
    std::unordered_set<std::string> refs;
    fnwa_collect_symbol_rows(scene.root(), rows, refs);
    std::unordered_map<std::uint64_t, std::uint64_t> old_versions;
    if (!all) {
      for (const FNWASymRow& row : symRows_) old_versions.emplace(row.nid, row.version);
    }
    for (FNWASymRow& row : rows) {
      const auto old = old_versions.find(row.nid);
      row.version = all || old == old_versions.end() || touched.count(row.nid) ? next : old->second;
    }
    if (rows != symRows_) {
      symRows_ = std::move(rows);
      symRev_ = next;
    }
    symRefIds_ = std::move(refs);
  }
  symValid_ = true;
  symGen_ = gen;
  symStruct_ = shape;
}

std::optional<nlohmann::json> FNWASkiaModel::masterSymbolRowsAfterRevision(std::uint64_t revision,
                                                                           std::uint64_t* current) {
  if (!master_) {
    if (current) *current = symRev_;
    return std::nullopt;
  }
  try {
    kt5407SyncSymbols();
    if (current) *current = symRev_;
    if (symRev_ == revision) return std::nullopt;
    nlohmann::json out = nlohmann::json::array();
    for (const FNWASymRow& row : symRows_) out.push_back(fnwa_sym_row_json(row));
    return out;
  } catch (const std::exception&) {
    symValid_ = false;
    if (current) *current = ++symRev_;
    return nlohmann::json::array();
  }
}

std::optional<std::string> FNWASkiaModel::masterSymbolPreviewForNode(std::uint64_t nid) {
  if (!master_) return std::nullopt;
  try {
    svgscene::Scene& scene = *master_;
    const Node* symbol = scene.find(nid);
    if (!symbol || !symbol->is_element() || symbol->tag != "symbol") return std::nullopt;
    const std::string id = fnwa_attr_exact(*symbol, "id").value_or(std::string());
    if (id.empty()) return std::nullopt;
    // The index holds nids, and an open preview moves nodes without moving the counters: rebuilt
    // then, so its ids follow what the preview shows.
    if (symByIdGen_ != scene.revision() || symByIdStruct_ != scene.structure_revision() ||
        (previewTx_ && previewTx_->is_open())) {
      fnwa_symbol_preview_index(scene.root(), symById_, symStyles_);
      symByIdGen_ = scene.revision();
      symByIdStruct_ = scene.structure_revision();
    }
    std::vector<const Node*> ancestors;
    for (const Node* up = scene.parent_of(nid); up; up = scene.parent_of(up->nid)) {
      ancestors.push_back(up);
    }
    const auto lookup = [&](const std::string& ref) -> const Node* {
      const auto found = symById_.find(ref);
      return found == symById_.end() ? nullptr : scene.find(found->second);
    };
    return fnwa_symbol_preview(*symbol, id, ancestors, lookup, symStyles_);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<nlohmann::json> FNWASkiaModel::masterSymbolAttributes(std::string_view id) const {
  if (!master_ || id.empty()) return std::nullopt;
  try {
    std::vector<const Node*> stack{&master_->root()};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n->is_element() && n->tag == "symbol" && fnwa_attr_exact(*n, "id") == id) {
        nlohmann::json out = nlohmann::json::object();
        for (const svgscene::Attr& a : n->attrs) {
          const std::string name = fnwa_utf8_or_empty(a.name);
          if (!name.empty() && a.has_value) out[name] = fnwa_utf8_or_empty(a.value);
        }
        return out;
      }
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
    return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace fenwa

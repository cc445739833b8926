#include "document/cutting/cut_pieces.h"

#include <array>
#include <utility>

#include "geometry/brushes/pressure.h"
#include "geometry/corners/live_corner_edits.h"
#include "geometry/path_ops/convert.h"
#include "geometry/shape_builder/operands.h"
#include "scene/node_builders.h"
#include "scene/shapes.h"

namespace svgscene {

namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

void push_if(Attrs& attrs, const char* name, std::string value) {
  if (!value.empty()) attrs.emplace_back(name, std::move(value));
}

std::size_t move_count(const PathData& path) {
  std::size_t n = 0;
  for (const PathSeg& s : path.segs) n += s.kind == SegKind::MoveTo ? 1 : 0;
  return n;
}

}  // namespace

bool is_no_paint(std::string_view paint) {
  return paint.empty() || paint == "none" || paint == "transparent";
}

std::string piece_pressure(const Node& source, const std::string& piece) {
  const Attr* a = source.find("data-fnwa-pressure");
  if (a == nullptr || piece.empty()) return {};
  std::string out;
  if (!pressure::projected_attr(a->value, node_geometry(source), parse_path_d(piece), out)) {
    return {};
  }
  return out;
}

Node make_piece_path(const Node& source, const std::string& piece, const std::string& id) {
  static constexpr std::array<const char*, 9> kPaint = {
      "fill",           "fill-opacity",    "stroke",
      "stroke-width",   "stroke-opacity",  "stroke-dasharray",
      "stroke-linecap", "stroke-linejoin", "opacity"};
  Attrs attrs;
  for (const char* name : kPaint) push_if(attrs, name, attr_or_style(source, name));
  push_if(attrs, "transform", source.attr("transform"));
  attrs.emplace_back("id", id);
  attrs.emplace_back("d", piece);
  attrs.emplace_back("fill-rule", "evenodd");
  attrs.emplace_back("style", "pointer-events:inherit");
  push_if(attrs, "data-fnwa-brush", source.attr("data-fnwa-brush"));
  push_if(attrs, "data-fnwa-pressure", piece_pressure(source, piece));
  push_if(attrs, "data-fnwa-pressure-width", source.attr("data-fnwa-pressure-width"));
  return make_empty_element("path", attrs);
}

Node make_cut_piece(const Node& source, const std::string& piece, const std::string& id) {
  Node out = make_piece_path(source, piece, id);
  std::string rule = attr_or_style(source, "fill-rule");
  Attrs attrs{{"fill-rule", rule.empty() ? std::string("nonzero") : std::move(rule)}};
  push_if(attrs, "stroke-dashoffset", attr_or_style(source, "stroke-dashoffset"));
  push_if(attrs, "stroke-miterlimit", attr_or_style(source, "stroke-miterlimit"));
  push_if(attrs, "class", source.attr("class"));
  if (localName(source.tag) == "line") attrs.emplace_back("fill", "none");
  // The built element's names carry no prefix, so whole names and local names agree.
  node_set_attrs(out, attrs);
  return out;
}

std::vector<std::string> cut_result_pieces(const PathData& source_geometry,
                                           const std::vector<PathData>& results, bool join) {
  std::vector<std::string> out;
  if (join && move_count(source_geometry) >= 2) {
    PathData all;
    for (const PathData& r : results) all.segs.insert(all.segs.end(), r.segs.begin(), r.segs.end());
    std::string d = all.toDString();
    if (!d.empty()) out.push_back(std::move(d));
    return out;
  }
  for (const PathData& r : results) {
    std::string d = r.toDString();
    if (!d.empty()) out.push_back(std::move(d));
  }
  return out;
}

WriteBackResult write_back_pieces(Scene& scene, Transaction& tx, IdAllocator& ids,
                                  std::uint64_t nid, const std::vector<std::string>& pieces,
                                  const WriteBackOptions& options,
                                  std::vector<std::uint64_t>& created) {
  WriteBackResult result;
  const Node* found = scene.find(nid);
  if (found == nullptr) return result;
  if (pieces.empty()) {
    if (options.remove_when_empty) {
      tx.remove(nid);
      result.removed = true;
    }
    return result;
  }
  std::uint64_t parent = 0;
  std::size_t index = 0;
  const bool placed = parent_and_index(scene, *found, parent, index);
  // A copy: the source is read after the transaction has started changing it.
  const Node source = *found;
  auto build = [&](const std::string& piece) {
    Node n = options.builder == PieceBuilder::full ? make_cut_piece(source, piece, ids.next())
                                                   : make_piece_path(source, piece, ids.next());
    if (options.open_marking) node_set_attrs(n, {{"fill", "none"}});
    return n;
  };
  if (localName(source.tag) == "path") {
    std::vector<Node> extra;
    for (std::size_t i = 1; i < pieces.size(); ++i) extra.push_back(build(pieces[i]));
    const std::string pressure = piece_pressure(source, pieces.front());
    tx.set_attr(nid, "d", pieces.front());
    if (!pressure.empty()) tx.set_attr(nid, "data-fnwa-pressure", pressure);
    if (options.area_marking) tx.set_attr(nid, "fill-rule", std::string("evenodd"));
    tx_bake_corners(tx, scene, nid);
    if (!extra.empty() && placed) {
      std::uint64_t at = index + 1;
      for (Node& n : extra) {
        const std::uint64_t id = tx.insert(parent, at++, std::move(n));
        if (id == 0) continue;
        created.push_back(id);
        result.inserted.push_back(id);
      }
    }
    return result;
  }
  if (!placed) return result;
  std::vector<Node> built;
  for (const std::string& piece : pieces) built.push_back(build(piece));
  tx.remove(nid);
  result.removed = true;
  std::uint64_t at = index;
  for (Node& n : built) {
    const std::uint64_t id = tx.insert(parent, at++, std::move(n));
    if (id == 0) continue;
    created.push_back(id);
    result.inserted.push_back(id);
  }
  return result;
}

}  // namespace svgscene

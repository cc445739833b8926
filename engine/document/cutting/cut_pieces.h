// What the cutting tools (eraser, path eraser, knife, shape builder) share once a cutter has
// split a source element into pieces: the path elements built for the pieces, the joining of a
// compound source's results, and the write-back of the pieces into the document inside the
// caller's open transaction. Nothing here begins, commits or rolls back a transaction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/id_allocator.h"
#include "scene/node.h"
#include "scene/path_data.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// Empty, "none" or "transparent", compared exactly.
bool is_no_paint(std::string_view paint);

// The source's pressure profile projected onto the piece; empty when the source has none, the
// piece is empty or the projection fails.
std::string piece_pressure(const Node& source, const std::string& piece);

// The plain builder: a new path carrying the source's paint, transform, brush and pressure, the
// piece as its outline and "evenodd" filling.
Node make_piece_path(const Node& source, const std::string& piece, const std::string& id);
// The full builder: the plain one with the source's own fill rule (else "nonzero"), dash offset,
// miter limit and class; a line's pieces are unfilled.
Node make_cut_piece(const Node& source, const std::string& piece, const std::string& id);

// The cutter's results as pieces: with `join` and a source geometry of two or more move-tos they
// become one piece; otherwise one each. Empty texts are dropped either way.
std::vector<std::string> cut_result_pieces(const PathData& source_geometry,
                                           const std::vector<PathData>& results, bool join);

enum class PieceBuilder { plain, full };

struct WriteBackOptions {
  PieceBuilder builder = PieceBuilder::plain;
  bool open_marking = false;  // new elements get fill "none"
  bool area_marking = false;  // the source path gets fill-rule "evenodd"
  bool remove_when_empty = true;
};

struct WriteBackResult {
  bool removed = false;                 // the source is gone (empty list or replaced)
  std::vector<std::uint64_t> inserted;  // nids of the new elements, in piece order
};

// Writes the pieces back for the element `nid`. A path keeps its nid with the first piece and
// the others follow it; any other element is replaced by the pieces at its place (left alone
// when it has no parent). Inserted nids are also appended to `created`.
WriteBackResult write_back_pieces(Scene& scene, Transaction& tx, IdAllocator& ids,
                                  std::uint64_t nid, const std::vector<std::string>& pieces,
                                  const WriteBackOptions& options,
                                  std::vector<std::uint64_t>& created);

}  // namespace svgscene

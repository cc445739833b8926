// Conversions: shapes to paths, reset bounding box, outline stroke, offset path, expand and
// flatten transparency, with the probes that enable them. The engine does the work; these
// methods resolve marks, hand it an id source and answer the marks of what it made.
#include <string>
#include <vector>

#include "artwork_ops/flatten_transparency.h"
#include "facade/conversion_frame.h"
#include "facade/model.h"
#include "facade/styling_helpers.h"
#include "geometry/distort/text_outlines.h"
#include "geometry/freehand/brush_expand.h"
#include "geometry/path_ops/convert.h"
#include "geometry/path_ops/expand.h"
#include "geometry/path_ops/offset_path.h"
#include "geometry/path_ops/outline_stroke.h"
#include "render/text_outline_pieces.h"

namespace fenwa {

using Nids = std::vector<std::uint64_t>;
using OptNids = std::optional<Nids>;

std::vector<std::string> FNWASkiaModel::masterConvertToPath(const std::vector<std::string>& marks) {
  return fnwa_conversion_frame(
      *this, marks,
      [](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) -> OptNids {
        svgscene::ConvertToPathResult r = svgscene::convert_to_path(s, nids, next_id);
        if (!r.ok) return std::nullopt;
        return std::move(r.created);
      });
}

std::vector<std::string> FNWASkiaModel::masterResetBoundingBox(
    const std::vector<std::string>& marks) {
  // The frame rolls an open preview back before anything else.
  return fnwa_conversion_frame(
      *this, marks,
      [](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) -> OptNids {
        svgscene::ResetBoundingBoxResult r = svgscene::reset_bounding_box(s, nids, next_id);
        if (!r.ok) return std::nullopt;
        return std::move(r.ids);
      });
}

bool FNWASkiaModel::masterCanResetBoundingBox(const std::vector<std::string>& marks) {
  return fnwa_probe(*this, marks, [](const svgscene::Scene& s, const Nids& nids) {
    return svgscene::can_reset_bounding_box(s, nids);
  });
}

std::vector<std::string> FNWASkiaModel::masterOutlineStroke(const std::vector<std::string>& marks) {
  return fnwa_conversion_frame(
      *this, marks,
      [](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) -> OptNids {
        svgscene::SelectionEditResult r = svgscene::outline_stroke(s, nids, next_id);
        if (!r.ok) return std::nullopt;
        return std::move(r.ids);
      });
}

bool FNWASkiaModel::masterCanOutlineStroke(const std::vector<std::string>& marks) {
  return fnwa_probe(*this, marks, [](const svgscene::Scene& s, const Nids& nids) {
    for (std::uint64_t nid : nids) {
      const svgscene::Node* n = s.find(nid);
      if (n != nullptr && svgscene::outline_eligible(*n)) return true;
    }
    return false;
  });
}

std::vector<std::string> FNWASkiaModel::masterOffsetPath(const std::vector<std::string>& marks,
                                                         double dist,
                                                         std::optional<std::string_view> join) {
  const std::string joinWord = join ? std::string(*join) : std::string("miter");
  return fnwa_conversion_frame(
      *this, marks,
      [&](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) -> OptNids {
        // Text is offset by the outlines of its glyphs.
        const svgscene::TextOutliner outliner = [&s](const svgscene::Node& text) {
          std::vector<std::string> ds;
          for (svgscene::TextOutlinePiece& piece : svgscene::text_outline_pieces(s.root(), text))
            if (!piece.d.empty()) ds.push_back(std::move(piece.d));
          return ds;
        };
        svgscene::OffsetResult r =
            svgscene::offset_selection(s, nids, joinWord, next_id, outliner, dist);
        if (!r.ok) return std::nullopt;
        return std::move(r.created);
      });
}

bool FNWASkiaModel::masterCanOffsetPath(const std::vector<std::string>& marks) {
  return fnwa_probe(*this, marks, [](const svgscene::Scene& s, const Nids& nids) {
    return svgscene::can_offset_path(s, nids, true);
  });
}

std::vector<std::string> FNWASkiaModel::masterExpandSelection(const std::vector<std::string>& marks,
                                                              bool outlineStroke) {
  if (!master_) return {};
  try {
    std::vector<std::string> out;
    closePreview();
    svgscene::Scene& s = *master_;
    const Nids nids = fnwa_nids_from_strings(s.root(), marks);
    if (nids.empty()) return {};
    // Brush strokes and plain artwork expand apart: two undo steps when both are present.
    Nids brushed, plain;
    for (std::uint64_t nid : nids) {
      const svgscene::Node* n = s.find(nid);
      if (n == nullptr) continue;
      Nids strokes;
      svgscene::brush_collect_strokes(*n, strokes);
      if (strokes.empty())
        plain.push_back(nid);
      else
        brushed.insert(brushed.end(), strokes.begin(), strokes.end());
    }
    if (!brushed.empty()) {
      const svgscene::BrushExpandResult r = svgscene::brush_expand(s, brushed, std::string());
      if (r.ok) {
        std::vector<std::string> made = fnwa_nid_strings_for_nodes(*master_, r.nids);
        out.insert(out.end(), made.begin(), made.end());
      }
    }
    if (!plain.empty()) {
      svgscene::IdAllocator allocator(s.root());
      const svgscene::IdSource next_id = [&allocator] { return allocator.next(); };
      const svgscene::ExpandTextOutliner texts = [&](svgscene::Transaction& tx, const Nids& ids) {
        return svgscene::text_to_outlines(s, tx, ids, next_id, svgscene::text_outline_pieces)
            .groups;
      };
      const svgscene::ExpandResult r =
          svgscene::expand_selection(s, plain, next_id, outlineStroke, texts);
      if (r.ok) {
        std::vector<std::string> made = fnwa_nid_strings_for_nodes(*master_, r.ids);
        out.insert(out.end(), made.begin(), made.end());
      }
    }
    return out;
  } catch (...) {
    return {};
  }
}

bool FNWASkiaModel::masterFlattenTransparency(const std::vector<std::string>& marks,
                                              std::optional<std::string_view> background) {
  const std::string bg = background ? std::string(*background) : std::string();
  if (!master_) return false;
  try {
    closePreview();
    const Nids nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    return svgscene::flatten_transparency(*master_, nids, bg).committed;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterCanFlattenTransparency(const std::vector<std::string>& marks) {
  return fnwa_probe(*this, marks, [](const svgscene::Scene& s, const Nids& nids) {
    return svgscene::can_flatten_transparency(s, nids);
  });
}

}  // namespace fenwa

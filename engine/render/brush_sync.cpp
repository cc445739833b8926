#include "render/brush_sync.h"

#include "geometry/brushes/brush_json.h"
#include "geometry/brushes/library.h"
#include "render/render_cache.h"

namespace svgscene {

bool BrushLibraryState::sync(const Node& root) {
  const std::string raw = brushlib::library_raw_text(root);
  const std::uint64_t key = raw.empty() ? 0x2545F4914F6CDD1Dull : image_hash(0xB205, raw) | 1;
  if (synced && key == library_key) return false;
  const bool was_synced = synced;
  synced = true;
  library_key = key;
  brushes = brushlib::library(root);
  name_index.clear();
  revisions.clear();
  for (std::size_t i = 0; i < brushes.size(); ++i) {
    name_index.emplace(brushes[i].name, i);
    revisions.push_back(image_hash(0xB3E5, brushlib::brush_to_json(brushes[i])));
  }
  stroke_cache.clear();
  return was_synced;
}

}  // namespace svgscene

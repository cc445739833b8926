// Clipping, masks, filters and paint servers plug in here; until they land these draw nothing,
// so a clipped, masked or filtered node draws plainly and a gradient or pattern paints nothing.
#include "render/render_context.h"

namespace svgscene {

bool applyClip(Ctx&, const Node&, const Rect&) { return false; }
bool applyFilter(Ctx&, const Node&, const Rect&) { return false; }
MaskScope beginMask(Ctx&, const Node&, const Rect&) { return MaskScope{}; }
void endMask(Ctx&, MaskScope& scope) { scope.open = false; }
std::shared_ptr<cairo_pattern_t> make_server_shader(Ctx&, const Node&, const Rect&, double) {
  return nullptr;
}

}  // namespace svgscene

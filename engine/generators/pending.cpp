// Generators whose drawing is not built yet: they write nothing, so running them gives no
// result rather than wrong markup.
#include "generators/draw.h"

namespace svgscene::gen {

void gen_contour_map(Ctx&) {}
void gen_scatter_blobs(Ctx&) {}
void gen_packed_circles(Ctx&) {}
void gen_symmetry_tile(Ctx&) {}

}  // namespace svgscene::gen

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "generators/generator.h"

namespace svgscene::gen {
namespace {

ParamDesc float_param(const char* key, const char* label, const char* help, double min, double max,
                      double def, double step) {
  return ParamDesc{key, label, help, ParamKind::Float, min, max, step, def, {}};
}

ParamDesc int_param(const char* key, const char* label, const char* help, double min, double max,
                    double def) {
  return ParamDesc{key, label, help, ParamKind::Int, min, max, 1, def, {}};
}

ParamDesc enum_param(const char* key, const char* label, std::initializer_list<const char*> options,
                     double def, const char* help) {
  ParamDesc d{key, label, help, ParamKind::Enum, 0, 0, 1, def, {}};
  for (const char* o : options) d.options.emplace_back(o);
  d.max = static_cast<double>(d.options.size()) - 1;
  return d;
}

ParamDesc bool_param(const char* key, const char* label, const char* help) {
  return ParamDesc{key, label, help, ParamKind::Bool, 0, 1, 1, 1, {}};
}

std::vector<GeneratorEntry> build_table() {
  std::vector<GeneratorEntry> table;
  table.reserve(24);
  auto add = [&table](const char* id, const char* name, const char* category, const char* summary,
                      bool seeded, bool stroked, DrawFn draw, std::vector<ParamDesc> params) {
    GeneratorEntry e;
    e.id = id;
    e.name = name;
    e.category = category;
    e.summary = summary;
    e.seeded = seeded;
    e.stroked = stroked;
    e.params = std::move(params);
    e.draw = draw;
    table.push_back(std::move(e));
  };
  const ParamDesc line_width = float_param(
      "width", "Line Width", "Stroke weight of the lines, in document units", 0.2, 8, 1.2, 0.1);

  add("dot-lattice", "Dot Lattice", "Grid", "Dots on a rectangular lattice, optionally jittered",
      true, false, gen_dot_lattice,
      {int_param("cols", "Columns", "Dots across", 2, 80, 18),
       int_param("rows", "Rows", "Dots down", 2, 80, 12),
       float_param("size", "Dot Size", "Dot diameter as a fraction of the cell", 0.05, 1, 0.5,
                   0.01),
       float_param("jitter", "Jitter", "Random offset of each dot inside its cell", 0, 1, 0.3,
                   0.01),
       enum_param("shape", "Shape", {"Circle", "Square", "Diamond"}, 0,
                  "The figure drawn at each node")});
  add("square-mosaic", "Square Mosaic", "Grid", "Tilted squares, one per cell, some left out", true,
      false, gen_square_mosaic,
      {int_param("cols", "Columns", "Cells across (rows follow the box's proportions)", 2, 60, 14),
       float_param("fill", "Fill Ratio", "Size of each square inside its cell", 0.1, 1, 0.78, 0.01),
       float_param("rotate", "Rotation", "Maximum random turn of each square, in degrees", 0, 45,
                   12, 0.5),
       float_param("dropout", "Drop-out", "Share of cells left empty", 0, 0.9, 0.12, 0.01)});
  add("warp-lines", "Warp Lines", "Grid", "A basket weave of line bundles bent by noise", true,
      true, gen_warp_lines,
      {int_param("cells", "Cells", "Weave cells across", 2, 30, 7),
       int_param("lines", "Lines per Cell", "Strands in each bundle", 1, 12, 5),
       float_param("warp", "Warp", "How far the strands wander", 0, 1, 0.5, 0.01),
       float_param("scale", "Noise Scale", "Size of the wandering: higher is busier", 0.5, 8, 4,
                   0.1),
       line_width});
  add("tri-mosaic", "Tri Mosaic", "Grid",
      "Squares split on a random diagonal, halves filled at random", true, false, gen_tri_mosaic,
      {int_param("cols", "Columns", "Cells across", 2, 40, 12),
       float_param("fill", "Fill Probability", "Chance that a triangle is drawn", 0, 1, 0.6, 0.01),
       bool_param("twotone", "Two Tones",
                  "Paint some triangles with a lighter tint of the colour")});
  add("honeycomb", "Honeycomb", "Grid", "Whole hexagons on a honeycomb lattice", true, false,
      gen_honeycomb,
      {float_param("radius", "Radius", "Hexagon size, centre to corner", 4, 150, 22, 0.5),
       float_param("inset", "Inset", "Gap between neighbouring hexagons", 0, 0.8, 0.12, 0.01),
       float_param("dropout", "Drop-out", "Share of hexagons left out", 0, 0.9, 0.1, 0.01),
       enum_param("style", "Style", {"Filled", "Outline"}, 0, "Solid cells or outlines"),
       line_width});
  add("streamfield", "Streamfield", "Flow", "Evenly spaced streamlines over a noise field", true,
      true, gen_streamfield,
      {float_param("scale", "Noise Scale", "Size of the field's swirls: higher is busier", 0.2, 8,
                   1.6, 0.1),
       float_param("sep", "Separation", "Distance between neighbouring lines", 3, 60, 9, 0.5),
       float_param(
           "stop", "Stop Distance",
           "How close a line may run to another before it stops, as a share of the separation", 0.1,
           1, 0.5, 0.01),
       float_param("turbulence", "Turbulence", "How sharply the field turns", 0.2, 3, 1, 0.05),
       float_param("length", "Max Length", "Longest line, in document units", 10, 3000, 600, 10),
       line_width});
  add("drift-particles", "Drift Particles", "Flow", "Short trails carried by a noise current", true,
      true, gen_drift_particles,
      {int_param("count", "Count", "Number of particles", 20, 4000, 700),
       float_param("scale", "Noise Scale", "Size of the current's eddies", 0.3, 8, 2, 0.1),
       int_param("trail", "Trail", "Steps each particle travels (0 = dots)", 0, 80, 14),
       float_param("step", "Step", "Length of one step", 0.5, 6, 1.5, 0.1),
       float_param("size", "Size", "Trail weight / dot diameter", 0.3, 6, 1.2, 0.1)});
  add("dash-field", "Dash Field", "Flow", "Evenly scattered dashes aligned with a field", true,
      true, gen_dash_field,
      {float_param("dist", "Spacing", "Minimum distance between dashes", 4, 80, 12, 0.5),
       float_param("length", "Dash Length", "Dash length relative to the spacing", 0.2, 2, 0.8,
                   0.01),
       float_param("scale", "Noise Scale", "Size of the field's turns", 0.3, 8, 1.5, 0.1),
       float_param("jitter", "Angle Jitter", "Random turn added to each dash, in degrees", 0, 90, 0,
                   1),
       line_width});
  add("vortex-field", "Vortex Field", "Flow", "Streamlines circling a few random vortices", true,
      true, gen_vortex_field,
      {int_param("vortices", "Vortices", "Number of centres", 1, 12, 4),
       float_param("swirl", "Swirl", "1 = pure rotation, 0 = straight out of the centres", 0, 1,
                   0.8, 0.01),
       float_param("sep", "Separation", "Distance between neighbouring lines", 3, 60, 8, 0.5),
       float_param("length", "Max Length", "Longest line, in document units", 10, 3000, 900, 10),
       line_width});
  add("ring-stack", "Ring Stack", "Radial", "Concentric rings broken into arcs", true, true,
      gen_ring_stack,
      {int_param("rings", "Rings", "Number of rings", 2, 80, 14),
       int_param("segments", "Segments", "Arcs per ring", 1, 24, 3),
       float_param("gap", "Gap", "Share of each segment left open", 0, 0.9, 0.2, 0.01),
       float_param("jitter", "Phase Jitter", "Random turn of each ring", 0, 1, 1, 0.01),
       float_param("thickness", "Thickness", "Ring weight relative to the ring spacing", 0.05, 1,
                   0.45, 0.01)});
  add("sunburst-rays", "Sunburst Rays", "Radial", "Wedge rays from the centre to the edges", true,
      false, gen_sunburst_rays,
      {int_param("rays", "Rays", "Number of rays", 4, 360, 36),
       float_param("width", "Ray Width", "Share of the turn each ray covers", 0.1, 1, 0.5, 0.01),
       float_param("inner", "Inner Radius", "Empty disc at the centre", 0, 0.8, 0.08, 0.01),
       float_param("taper", "Taper", "1 = rays come to a point at the centre", 0, 1, 1, 0.01),
       float_param("jitter", "Length Jitter", "Random shortening of each ray", 0, 1, 0.25, 0.01)});
  add("spiral-wobble", "Spiral Wobble", "Radial", "An even spiral with a wavering radius", true,
      true, gen_spiral_wobble,
      {float_param("turns", "Turns", "Turns from the centre to the rim", 1, 40, 12, 0.5),
       int_param("arms", "Arms", "Interleaved spirals", 1, 6, 1),
       float_param("wobble", "Wobble", "Size of the waver", 0, 1, 0.35, 0.01),
       float_param("freq", "Frequency", "Wavers per turn", 0, 60, 9, 0.5), line_width});
  add("phyllotaxis", "Phyllotaxis", "Radial",
      "Dots placed at the golden angle, like seeds in a flower head", false, false, gen_phyllotaxis,
      {int_param("count", "Count", "Number of dots", 10, 5000, 700),
       float_param("angle", "Angle", "Turn between consecutive dots, in degrees", 130, 145, 137.508,
                   0.001),
       float_param("size", "Dot Size", "Radius of the outermost dot", 0.5, 20, 3.5, 0.1),
       float_param("grow", "Growth", "How much smaller the dots are at the centre", 0, 1, 0.6,
                   0.01),
       enum_param("shape", "Shape", {"Circle", "Square"}, 0, "The figure drawn for each seed")});
  add("contour-map", "Contour Map", "Noise", "Iso-lines of a noise terrain, like a topographic map",
      true, true, gen_contour_map,
      {float_param("scale", "Noise Scale", "Size of the hills: higher is busier", 0.3, 8, 1.8, 0.1),
       int_param("levels", "Levels", "Number of contour lines", 2, 40, 14),
       int_param("detail", "Detail", "Noise octaves", 1, 5, 3),
       float_param("resolution", "Resolution", "Sampling step: smaller is finer and slower", 2, 20,
                   5, 0.5),
       int_param("smooth", "Smoothing", "Corner-cutting passes", 0, 3, 2), line_width});
  add("halftone-field", "Halftone Field", "Noise", "A screen of dots sized by a noise field", true,
      false, gen_halftone_field,
      {int_param("cols", "Columns", "Dots across", 4, 120, 36),
       float_param("threshold", "Threshold", "Values below this leave the cell empty", 0, 0.9, 0.12,
                   0.01),
       float_param("size", "Dot Size", "Largest dot relative to the cell", 0.1, 1, 0.95, 0.01),
       float_param("scale", "Noise Scale", "Size of the light and dark areas", 0.3, 8, 1.6, 0.1),
       enum_param("grid", "Grid", {"Square", "Hexagonal"}, 1, "Dot arrangement"),
       enum_param("shape", "Shape", {"Circle", "Square"}, 0, "Dot figure")});
  add("warped-grid", "Warped Grid", "Noise", "A square grid pushed around by a smooth displacement",
      true, true, gen_warped_grid,
      {int_param("cols", "Columns", "Cells across", 2, 80, 22),
       int_param("rows", "Rows", "Cells down", 2, 80, 14),
       float_param("amount", "Amount", "Displacement, in cells", 0, 1, 0.6, 0.01),
       float_param("scale", "Frequency", "Size of the bends", 0.3, 8, 2, 0.1),
       enum_param("mode", "Mode", {"Waves", "Noise"}, 1, "Regular waves or organic noise"),
       line_width});
  add("iso-blocks", "Iso Blocks", "Isometric", "Stacks of isometric blocks on a grid", true, false,
      gen_iso_blocks,
      {int_param("cols", "Columns", "Blocks along one axis", 2, 30, 8),
       int_param("rows", "Rows", "Blocks along the other axis", 2, 30, 8),
       int_param("height", "Max Height", "Tallest stack", 1, 6, 3),
       float_param("dropout", "Drop-out", "Share of empty grid positions", 0, 0.9, 0.3, 0.01),
       bool_param("shading", "Three Tones",
                  "Shade the faces with the colour and two tints, else draw outlines")});
  add("iso-lattice", "Iso Lattice", "Isometric",
      "The three line families of an isometric grid, with gaps", true, true, gen_iso_lattice,
      {float_param("spacing", "Spacing", "Lattice step", 6, 120, 26, 0.5),
       float_param("dropout", "Drop-out", "Share of lattice edges left out", 0, 0.9, 0.35, 0.01),
       line_width});
  add("arc-weave", "Arc Weave", "Truchet",
      "Quarter-circle tiles in two orientations that join into loops", true, true, gen_arc_weave,
      {int_param("cells", "Cells", "Tiles across", 2, 60, 14),
       int_param("arcs", "Arcs per Tile", "Concentric arcs in each corner", 1, 3, 1),
       float_param("bias", "Orientation Mix", "Share of tiles in the second orientation", 0, 1, 0.5,
                   0.01),
       float_param("width", "Line Width", "Stroke weight of the arcs", 0.2, 12, 2, 0.1)});
  add("bias-lines", "Bias Lines", "Truchet", "One diagonal per cell, either way at random", true,
      true, gen_bias_lines,
      {int_param("cells", "Cells", "Cells across", 2, 80, 22),
       float_param("bias", "Direction Mix", "Share of cells leaning the other way", 0, 1, 0.5,
                   0.01),
       float_param("width", "Line Width", "Stroke weight of the diagonals", 0.2, 12, 1.6, 0.1)});
  add("harmonograph", "Harmonograph", "Organic", "The trace of two damped pendulums per axis", true,
      true, gen_harmonograph,
      {int_param("fx", "Frequency X", "Main frequency across", 1, 9, 2),
       int_param("fy", "Frequency Y", "Main frequency down", 1, 9, 3),
       float_param("detune", "Detune", "Small mismatch that makes the figure drift", 0, 0.05, 0.01,
                   0.001),
       float_param("damping", "Damping", "How fast the swing dies out", 0, 0.03, 0.012, 0.0005),
       float_param("duration", "Duration", "Swings traced", 5, 200, 40, 1),
       int_param("points", "Points", "Samples along the trace", 300, 20000, 5000), line_width});
  add("scatter-blobs", "Scatter Blobs", "Organic", "Evenly scattered irregular blobs", true, false,
      gen_scatter_blobs,
      {float_param("dist", "Spacing", "Minimum distance between blob centres", 6, 200, 34, 0.5),
       float_param("size", "Size", "Blob size relative to the spacing", 0.2, 1, 0.7, 0.01),
       float_param("irregularity", "Irregularity", "How far the outline wanders from a circle", 0,
                   1, 0.45, 0.01),
       float_param("lobes", "Lobes", "How many bumps around the outline", 1, 10, 4, 0.1)});
  add("packed-circles", "Packed Circles", "Organic",
      "Circles grown into the free space without touching", true, false, gen_packed_circles,
      {int_param("count", "Count", "Most circles placed", 10, 3000, 400),
       float_param("min", "Min Radius", "Smallest circle", 0.5, 40, 2, 0.5),
       float_param("max", "Max Radius", "Largest circle", 2, 300, 50, 1),
       float_param("padding", "Padding", "Gap kept between circles", 0, 20, 2, 0.1),
       enum_param("style", "Style", {"Filled", "Outline"}, 0, "Solid discs or rings")});
  add("symmetry-tile", "Symmetry Tile", "Symmetry",
      "A random motif repeated by a wallpaper symmetry group", true, true, gen_symmetry_tile,
      {enum_param(
           "group", "Symmetry",
           {"p1 (translation)", "p2 (half-turn)", "pm (mirror)", "p4m (square)", "p6m (hexagonal)"},
           3, "The wallpaper group"),
       float_param("tile", "Tile Size", "Size of one cell", 16, 300, 60, 1),
       int_param("strokes", "Strokes", "Curves in the motif", 1, 12, 6),
       float_param("curve", "Curvature", "How much the strokes bend", 0, 1, 0.6, 0.01),
       line_width});
  return table;
}

const std::vector<GeneratorEntry>& table() {
  static const std::vector<GeneratorEntry> t = build_table();
  return t;
}

}  // namespace

const std::vector<GeneratorInfo>& generator_catalogue() {
  static const std::vector<GeneratorInfo> list = [] {
    std::vector<GeneratorInfo> out;
    for (const GeneratorEntry& e : table()) out.push_back(static_cast<const GeneratorInfo&>(e));
    return out;
  }();
  return list;
}

const GeneratorEntry* find_generator(std::string_view id) {
  for (const GeneratorEntry& e : table()) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

ParamList default_params(const GeneratorEntry& entry) {
  ParamList out;
  for (const ParamDesc& d : entry.params) out.emplace_back(d.key, d.def);
  return out;
}

ParamList resolve_params(const GeneratorEntry& entry, const ParamList& supplied) {
  ParamList out;
  out.reserve(entry.params.size());
  for (const ParamDesc& d : entry.params) {
    double v = param_value(supplied, d.key, d.def);
    if (!std::isfinite(v)) v = d.def;
    if (v < d.min)
      v = d.min;
    else
      v = std::min(v, d.max);
    if (d.kind != ParamKind::Float) v = std::round(v);
    out.emplace_back(d.key, v);
  }
  return out;
}

double param_value(const ParamList& list, std::string_view key, double fallback) {
  for (const auto& [k, v] : list) {
    if (k == key) return v;
  }
  return fallback;
}

void set_param_value(ParamList& list, std::string_view key, double value) {
  for (auto& [k, v] : list) {
    if (k == key) {
      v = value;
      return;
    }
  }
  list.emplace_back(std::string(key), value);
}

}  // namespace svgscene::gen

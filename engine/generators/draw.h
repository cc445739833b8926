// The toolkit every pattern generator draws with: the drawing context, the markup writer with
// its output limits, the number format of generated markup, the seeded random numbers, simplex
// noise and the colour helpers. Same inputs give the same markup byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace svgscene::gen {

using ParamList = std::vector<std::pair<std::string, double>>;

// The constants every generator's arithmetic is written with.
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kQuarterPi = 0.7853981633974483;

// At most two decimals, halves away from zero; "0" for non-finite values and for anything that
// rounds to zero. Values too large for the hundredths to fit 64 bits are whole and written so.
std::string format_number(double v);
void append_format_number(std::string& out, double v);

// Output limits of one run.
inline constexpr std::int32_t kMaxElements = 8000;
inline constexpr std::int64_t kMaxPoints = 600000;

struct GenPoint {
  double x = 0;
  double y = 0;
};

// The markup writer: complete elements back to back. Once a limit is met it writes nothing more.
struct Sink {
  double ox = 0;
  double oy = 0;
  std::string svg;
  std::int32_t elements = 0;
  std::int64_t points = 0;
  bool truncated = false;

  // Sets truncated when a limit is reached; true while writing may go on.
  bool check_limits();
  void circle(double cx, double cy, double r, std::string_view attrs);
  void polyline(const std::vector<GenPoint>& pts, bool closed, std::string_view attrs);
  // A coordinate pair, shifted by the origin (no limit check).
  void point(double x, double y);
  // A bare number, no origin (radii and other path-data numbers).
  void number(double v);
  // Closes an element a draw function started itself.
  void end_element(std::string_view attrs);
};

struct Ctx {
  const ParamList* params = nullptr;
  double w = 0;
  double h = 0;
  std::uint64_t seed = 1;
  std::string fill;
  std::string stroke;
  Sink* out = nullptr;

  double param(std::string_view key) const;
  int param_int(std::string_view key) const;
};

// Truncation toward zero as a 64-bit integer; values beyond its range (only from absurd inputs)
// give 0.
std::int64_t trunc_i64(double v);
// The four corners of the axis-parallel square of half side `r` around (x, y), clockwise from
// the top left.
void square_corners(std::vector<GenPoint>& pts, double x, double y, double r);

std::string fill_attrs(std::string_view color);
std::string stroke_attrs(std::string_view color, bool round, double width);

// SplitMix64.
struct Rng {
  std::uint64_t state;
  explicit Rng(std::uint64_t seed) : state(seed ^ 0x9E3779B97F4A7C15ull) {}
  std::uint64_t next();
  double uniform();  // [0, 1)
  // Passes over `n` outputs without computing them.
  void skip(std::uint64_t n) { state += n * 0x9E3779B97F4A7C15ull; }
};

inline constexpr std::uint64_t kNoiseSalt = 5369127;

struct NoiseField {
  std::array<std::uint8_t, 512> p{};
  NoiseField(std::uint64_t seed, std::uint64_t salt);
};

// 2-D simplex noise in [-1, 1].
double simplex2(const NoiseField& field, double x, double y);
// Two octaves of simplex noise at already scaled coordinates, in [-1, 1].
double flow_noise(const NoiseField& field, double u, double v);

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};
bool parse_hex_color(std::string_view text, Rgb& out);
std::string hex_color(long r, long g, long b);
std::string mix_color(std::string_view a, std::string_view b, double t);
std::string normalize_color(std::string_view text);

// The draw functions of the catalogue, one per generator.
void gen_dot_lattice(Ctx& ctx);
void gen_square_mosaic(Ctx& ctx);
void gen_warp_lines(Ctx& ctx);
void gen_tri_mosaic(Ctx& ctx);
void gen_honeycomb(Ctx& ctx);
void gen_streamfield(Ctx& ctx);
void gen_drift_particles(Ctx& ctx);
void gen_dash_field(Ctx& ctx);
void gen_vortex_field(Ctx& ctx);
void gen_ring_stack(Ctx& ctx);
void gen_sunburst_rays(Ctx& ctx);
void gen_spiral_wobble(Ctx& ctx);
void gen_phyllotaxis(Ctx& ctx);
void gen_contour_map(Ctx& ctx);
void gen_halftone_field(Ctx& ctx);
void gen_warped_grid(Ctx& ctx);
void gen_iso_blocks(Ctx& ctx);
void gen_iso_lattice(Ctx& ctx);
void gen_arc_weave(Ctx& ctx);
void gen_bias_lines(Ctx& ctx);
void gen_harmonograph(Ctx& ctx);
void gen_scatter_blobs(Ctx& ctx);
void gen_packed_circles(Ctx& ctx);
void gen_symmetry_tile(Ctx& ctx);

}  // namespace svgscene::gen

#include "generators/draw.h"

#include <charconv>
#include <cmath>

namespace svgscene::gen {

void append_format_number(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += '0';
    return;
  }
  const double scaled = v * 100.0;
  if (std::fabs(scaled) >= 9.2e18) {
    // Beyond the 64-bit range of the hundredths the value is whole: write its digits.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
    out.append(buf, res.ptr);
    return;
  }
  const long long n = std::llround(scaled);
  if (n == 0) {
    out += '0';
    return;
  }
  unsigned long long u = static_cast<unsigned long long>(n);
  if (n < 0) {
    out += '-';
    u = 0ull - u;
  }
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, u / 100);
  out.append(buf, res.ptr);
  const unsigned rem = static_cast<unsigned>(u % 100);
  if (rem != 0) {
    out += '.';
    out += static_cast<char>('0' + rem / 10);
    if (rem % 10 != 0) out += static_cast<char>('0' + rem % 10);
  }
}

std::string format_number(double v) {
  std::string out;
  append_format_number(out, v);
  return out;
}

bool Sink::check_limits() {
  if (elements > kMaxElements - 1 || points >= kMaxPoints) truncated = true;
  return !truncated;
}

void Sink::circle(double cx, double cy, double r, std::string_view attrs) {
  check_limits();
  if (!(r > 0) || truncated) return;
  svg += "<circle cx=\"";
  append_format_number(svg, cx + ox);
  svg += "\" cy=\"";
  append_format_number(svg, cy + oy);
  svg += "\" r=\"";
  append_format_number(svg, r);
  svg += '"';
  svg += attrs;
  svg += "/>";
  ++elements;
  ++points;
}

void Sink::polyline(const std::vector<GenPoint>& pts, bool closed, std::string_view attrs) {
  check_limits();
  if (pts.size() < 2 || truncated) return;
  svg += "<path d=\"M";
  point(pts[0].x, pts[0].y);
  svg += 'L';
  point(pts[1].x, pts[1].y);
  for (std::size_t i = 2; i < pts.size(); ++i) {
    svg += ' ';
    point(pts[i].x, pts[i].y);
  }
  if (closed) svg += 'Z';
  svg += '"';
  svg += attrs;
  svg += "/>";
  ++elements;
}

void Sink::point(double x, double y) {
  append_format_number(svg, x + ox);
  svg += ' ';
  append_format_number(svg, y + oy);
  ++points;
}

void Sink::number(double v) { append_format_number(svg, v); }

void Sink::end_element(std::string_view attrs) {
  svg += '"';
  svg += attrs;
  svg += "/>";
  ++elements;
}

double Ctx::param(std::string_view key) const {
  if (params == nullptr) return 0.0;
  for (const auto& [k, v] : *params) {
    if (k == key) return v;
  }
  return 0.0;
}

int Ctx::param_int(std::string_view key) const {
  const double v = param(key);
  // Resolved values are whole and small; anything else is kept inside int's range.
  if (!(std::fabs(v) < 2e9)) return 0;
  return static_cast<int>(std::llround(v));
}

std::int64_t trunc_i64(double v) {
  if (!(std::fabs(v) < 9e18)) return 0;
  return static_cast<std::int64_t>(v);
}

void square_corners(std::vector<GenPoint>& pts, double x, double y, double r) {
  pts.assign({{x - r, y - r}, {x + r, y - r}, {x + r, y + r}, {x - r, y + r}});
}

std::string fill_attrs(std::string_view color) {
  std::string out = " fill=\"";
  out += color;
  out += "\" stroke=\"none\"";
  return out;
}

std::string stroke_attrs(std::string_view color, bool round, double width) {
  std::string out = " fill=\"none\" stroke=\"";
  out += color;
  out += "\" stroke-width=\"";
  append_format_number(out, width);
  out += '"';
  if (round) out += " stroke-linecap=\"round\" stroke-linejoin=\"round\"";
  return out;
}

std::uint64_t Rng::next() {
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Rng::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

NoiseField::NoiseField(std::uint64_t seed, std::uint64_t salt) {
  std::array<std::uint8_t, 256> perm{};
  for (int i = 0; i < 256; ++i) perm[i] = static_cast<std::uint8_t>(i);
  Rng r(seed * 0x2545F4914F6CDD1Dull + salt);
  for (std::uint64_t n = 256; n >= 2; --n) {
    const std::uint64_t j = r.next() % n;
    std::swap(perm[n - 1], perm[j]);
  }
  for (int i = 0; i < 512; ++i) p[i] = perm[i & 255];
}

namespace {

constexpr int kGrad[12][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0},  {-1, 0},
                              {0, 1}, {0, -1}, {1, 1},  {-1, 1},  {1, -1}, {-1, -1}};

// floor as a 64-bit integer; out-of-range values (only from absurd inputs) give 0.
std::int64_t floor_i64(double v) {
  const double f = std::floor(v);
  if (!(std::fabs(f) < 9.0e18)) return 0;
  return static_cast<std::int64_t>(f);
}

double corner(double x, double y, int g) {
  double t = 0.5 - x * x - y * y;
  if (!(t > 0)) return 0.0;
  t *= t;
  return t * t * (kGrad[g][0] * x + kGrad[g][1] * y);
}

}  // namespace

double simplex2(const NoiseField& field, double x, double y) {
  constexpr double F2 = 0.3660254037844386;
  constexpr double G2 = 0.21132486540518713;
  const double s = (x + y) * F2;
  const std::int64_t i = floor_i64(x + s);
  const std::int64_t j = floor_i64(y + s);
  const double t = static_cast<double>(i + j) * G2;
  const double x0 = x - (static_cast<double>(i) - t);
  const double y0 = y - (static_cast<double>(j) - t);
  int i1 = 0, j1 = 1;
  if (x0 > y0) {
    i1 = 1;
    j1 = 0;
  }
  const double x1 = x0 - i1 + G2, y1 = y0 - j1 + G2;
  const double x2 = x0 - 1 + 0.42264973081037427, y2 = y0 - 1 + 0.42264973081037427;
  const unsigned ii = static_cast<unsigned>(static_cast<std::uint64_t>(i) & 255u);
  const unsigned jj = static_cast<unsigned>(static_cast<std::uint64_t>(j) & 255u);
  const auto& p = field.p;
  const int g0 = p[ii + p[jj]] % 12;
  const int g1 = p[ii + i1 + p[jj + j1]] % 12;
  const int g2 = p[ii + 1 + p[jj + 1]] % 12;
  const double n = corner(x0, y0, g0) + corner(x1, y1, g1) + corner(x2, y2, g2);
  const double r = 70.0 * n;
  if (r < -1.0) return -1.0;
  if (r > 1.0) return 1.0;
  return r;
}

double flow_noise(const NoiseField& field, double u, double v) {
  const double n =
      (simplex2(field, u, v) + 0.5 * simplex2(field, 2 * u + 17.31, 2 * v - 9.73)) / 1.5;
  return n < -1.0 ? -1.0 : (n > 1.0 ? 1.0 : n);
}

bool parse_hex_color(std::string_view text, Rgb& out) {
  if (text.size() != 4 && text.size() != 7) return false;
  if (text[0] != '#') return false;
  int d[6];
  const std::size_t n = text.size() - 1;
  for (std::size_t k = 0; k < n; ++k) {
    const char c = text[k + 1];
    int v = -1;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    if (v < 0) return false;
    d[k] = v;
  }
  if (n == 3) {
    out = {d[0] * 17, d[1] * 17, d[2] * 17};
  } else {
    out = {d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]};
  }
  return true;
}

std::string hex_color(long r, long g, long b) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "#";
  for (long c : {r, g, b}) {
    const long v = c < 0 ? 0 : (c > 255 ? 255 : c);
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
  return out;
}

std::string mix_color(std::string_view a, std::string_view b, double t) {
  Rgb ca, cb;
  if (!parse_hex_color(a, ca) || !parse_hex_color(b, cb)) return std::string(a);
  auto ch = [t](int x, int y) {
    const double v = (static_cast<double>(y) - x) * t + x;
    if (!std::isfinite(v)) return v > 0 ? 255L : 0L;
    if (v > 1e9) return 255L;
    if (v < -1e9) return 0L;
    return std::lround(v);
  };
  return hex_color(ch(ca.r, cb.r), ch(ca.g, cb.g), ch(ca.b, cb.b));
}

std::string normalize_color(std::string_view text) {
  Rgb c;
  if (parse_hex_color(text, c)) return hex_color(c.r, c.g, c.b);
  if (text == "none") return "none";
  return {};
}

}  // namespace svgscene::gen

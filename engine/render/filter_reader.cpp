// Reading a `filter` element into a FilterChain.
#include "render/filter_reader.h"

#include <cmath>
#include <limits>

#include "canvas/blend.h"
#include "render/style_values.h"

namespace svgscene {
namespace {

constexpr int kMaxHrefChain = 16;

std::string lower_trim(std::string_view s) { return lowercase_copy(trim_whitespace(s)); }

std::string lower_local(const Node& n) { return lowercase_copy(std::string(localName(n.tag))); }

bool finite(double v) { return std::isfinite(v); }

float to_float(double v) {
  // Rounds to float, saturating instead of overflowing to infinity.
  constexpr double m = std::numeric_limits<float>::max();
  if (std::isnan(v)) return 0;
  return static_cast<float>(std::clamp(v, -m, m));
}

Rect float_rect(double x0, double y0, double x1, double y1) {
  return Rect{to_float(x0), to_float(y0), to_float(x1), to_float(y1)};
}

// The number reader of the primitives: a leading decimal number, else the default.
double number_attr(const Node& n, std::string_view name, double fallback) {
  const Attr* a = n.find(name);
  if (!a || !a->has_value) return fallback;
  return parse_number(a->value, fallback);
}

bool has_attr(const Node& n, std::string_view name) {
  const Attr* a = n.find(name);
  return a && a->has_value;
}

std::string attr_text(const Node& n, std::string_view name) {
  const Attr* a = n.find(name);
  return a && a->has_value ? a->value : std::string();
}

// Opacity with default: trimmed text as a number, "%" divides by 100.
double opacity_attr(const Node& n, std::string_view name, double fallback) {
  const Attr* a = n.find(name);
  if (!a || !a->has_value) return fallback;
  return parse_number_or_percent(a->value, fallback);
}

// Flood and shadow colour: black unless a colour other than currentColor parses; the alpha is
// the colour's own alpha times the opacity attribute.
std::uint32_t flood_color(const Node& n) {
  std::uint32_t color = 0xFF000000u;
  const std::string text = trim_whitespace(attr_text(n, "flood-color"));
  if (!text.empty() && lowercase_copy(text) != "currentcolor") parse_css_color(text, color);
  double op = opacity_attr(n, "flood-opacity", 1);
  op = finite(op) ? std::clamp(op, 0.0, 1.0) : 1.0;
  const double a = std::round(pixel_a(color) * op);
  return (color & 0x00FFFFFFu) | (static_cast<std::uint32_t>(a) << 24);
}

// The inputs that decide a primitive's default subregion, and that it reads.
std::vector<FilterInput> primitive_inputs(const Node& prim, const std::string& name) {
  std::vector<FilterInput> ins;
  if (name == "femerge") {
    for (const Node& c : prim.children) {
      if (c.is_element() && lower_local(c) == "femergenode")
        ins.push_back(parseFilterInput(attr_text(c, "in")));
    }
  } else if (name == "feblend" || name == "fecomposite" || name == "fedisplacementmap") {
    ins.push_back(parseFilterInput(attr_text(prim, "in")));
    ins.push_back(parseFilterInput(attr_text(prim, "in2")));
  } else if (name == "feflood" || name == "feimage" || name == "feturbulence" || name == "fetile") {
    // feTile reads `in`, but its default subregion is the filter region.
    if (name == "fetile") ins.push_back(parseFilterInput(attr_text(prim, "in")));
  } else {
    ins.push_back(parseFilterInput(attr_text(prim, "in")));
  }
  return ins;
}

// The colour space one node decides, if any.
std::optional<FilterColorSpace> decided_space(const Node& n) {
  const auto v = style_property(n, "color-interpolation-filters");
  if (!v) return std::nullopt;
  const std::string s = lower_trim(*v);
  if (s == "srgb" || s == "auto") return FilterColorSpace::sRGB;
  if (s == "linearrgb") return FilterColorSpace::linearRGB;
  return std::nullopt;
}

ColorMatrix identity_matrix() {
  ColorMatrix m{};
  m[0] = m[6] = m[12] = m[18] = 1;
  return m;
}

std::array<std::uint8_t, 256> identity_table() {
  std::array<std::uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[std::size_t(i)] = static_cast<std::uint8_t>(i);
  return t;
}

Rect input_subregion(const FilterInput& in, const FilterChainState& st) {
  if (in.kind == FilterInput::Kind::implicit)
    return st.has_previous ? st.previous.subregion : st.region;
  if (in.kind == FilterInput::Kind::named) {
    auto it = st.results.find(in.name);
    return it != st.results.end() ? it->second.subregion : st.region;
  }
  return st.region;
}

// The colour space an input's pixels are in (before any conversion).
FilterColorSpace input_space(const FilterInput& in, const FilterChainState& st) {
  if (in.kind == FilterInput::Kind::implicit) {
    return st.has_previous && st.previous.valid ? st.previous.space : FilterColorSpace::sRGB;
  }
  if (in.kind == FilterInput::Kind::named) {
    auto it = st.results.find(in.name);
    return it != st.results.end() && it->second.valid ? it->second.space : FilterColorSpace::sRGB;
  }
  return FilterColorSpace::sRGB;
}

void read_color_matrix(const Node& p, FilterPrimitive& out) {
  const std::string type = trim_whitespace(attr_text(p, "type"));
  const std::vector<double> v = filter_number_list(attr_text(p, "values"));
  ColorMatrix m = identity_matrix();
  const std::string t = type.empty() ? "matrix" : type;
  if (v.empty() && t != "luminanceToAlpha") {
    // identity
  } else if (t == "matrix") {
    if (v.size() >= 20) std::copy(v.begin(), v.begin() + 20, m.begin());
  } else if (t == "saturate") {
    m = saturate_matrix(v[0]);
  } else if (t == "hueRotate") {
    m = hue_rotate_matrix(v[0]);
  } else {
    m = ColorMatrix{};
    m[15] = 0.2126;
    m[16] = 0.7152;
    m[17] = 0.0722;
  }
  for (double& x : m) {
    if (!finite(x)) {
      out.valid = false;
      x = 0;
    }
  }
  out.matrix = m;
}

void read_component_transfer(const Node& p, FilterPrimitive& out) {
  std::array<std::optional<std::array<std::uint8_t, 256>>, 4> tables;
  for (const Node& c : p.children) {
    if (!c.is_element()) continue;
    const std::string n = lower_local(c);
    int ch = -1;
    if (n == "fefuncr") ch = 0;
    if (n == "fefuncg") ch = 1;
    if (n == "fefuncb") ch = 2;
    if (n == "fefunca") ch = 3;
    if (ch < 0) continue;
    tables[std::size_t(ch)] = componentTransferTable(c);
  }
  out.transfer_identity = true;
  for (int i = 0; i < 4; ++i) {
    if (tables[std::size_t(i)]) {
      out.tables[std::size_t(i)] = *tables[std::size_t(i)];
      out.transfer_identity = false;
    } else {
      out.tables[std::size_t(i)] = identity_table();
    }
  }
}

// Two values from a list: none -> (d, d), one -> (v, v), more -> the first two.
std::pair<double, double> pair_from(const std::vector<double>& v, double d) {
  if (v.empty()) return {d, d};
  if (v.size() == 1) return {v[0], v[0]};
  return {v[0], v[1]};
}

void read_convolve(const Node& p, FilterPrimitive& out) {
  ConvolveParams& c = out.convolve;
  const auto order = filter_number_list(attr_text(p, "order"));
  auto [oc, orow] = pair_from(order, 3);
  if (!finite(oc) || !finite(orow) || std::round(oc) < 1 || std::round(orow) < 1 ||
      std::round(oc) > 256 || std::round(orow) > 256) {
    out.valid = false;
    return;
  }
  c.cols = static_cast<int>(std::lround(oc));
  c.rows = static_cast<int>(std::lround(orow));
  const auto kernel = filter_number_list(attr_text(p, "kernelMatrix"));
  // Larger kernels are refused, which also bounds the work per pixel.
  if (kernel.size() != std::size_t(c.cols) * std::size_t(c.rows) || kernel.size() > 256) {
    out.valid = false;
    return;
  }
  c.kernel = kernel;
  double divisor = 0;
  if (has_attr(p, "divisor")) {
    divisor = number_attr(p, "divisor", 0);
  } else {
    for (double k : kernel) divisor += k;
    if (divisor == 0) divisor = 1;
  }
  if (divisor == 0) divisor = 1;
  c.divisor = divisor;
  c.bias = number_attr(p, "bias", 0);
  auto target = [&](std::string_view name, int size) -> std::optional<int> {
    if (!has_attr(p, name)) return size / 2;
    const double t = std::round(number_attr(p, name, 0));
    if (!(t >= 0 && t < size)) return std::nullopt;
    return static_cast<int>(t);
  };
  const auto tx = target("targetX", c.cols);
  const auto ty = target("targetY", c.rows);
  if (!tx || !ty) {
    out.valid = false;
    return;
  }
  c.target_x = *tx;
  c.target_y = *ty;
  const std::string edge = lower_trim(attr_text(p, "edgeMode"));
  c.edge = edge == "wrap"   ? ConvolveParams::Edge::wrap
           : edge == "none" ? ConvolveParams::Edge::none
                            : ConvolveParams::Edge::duplicate;
  c.preserve_alpha = lower_trim(attr_text(p, "preserveAlpha")) == "true";
  for (double k : c.kernel) {
    if (!finite(k)) out.valid = false;
  }
  if (!finite(c.divisor) || !finite(c.bias)) out.valid = false;
}

}  // namespace

int channelSelector(std::string_view text) {
  const std::string t = trim_whitespace(text);
  if (t == "R") return 0;
  if (t == "G") return 1;
  if (t == "B") return 2;
  return 3;
}

cairo_operator_t compositeBlendMode(std::string_view op_text) {
  const std::string op = lower_trim(op_text);
  if (op == "in") return CAIRO_OPERATOR_IN;
  if (op == "out") return CAIRO_OPERATOR_OUT;
  if (op == "atop") return CAIRO_OPERATOR_ATOP;
  if (op == "xor") return CAIRO_OPERATOR_XOR;
  return CAIRO_OPERATOR_OVER;
}

std::vector<double> filter_number_list(std::string_view text) {
  std::vector<double> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    double v = 0;
    const std::size_t n = read_c_double(text.substr(i), v);
    if (n == 0) {
      ++i;  // a character that starts no number is skipped
      continue;
    }
    out.push_back(v);
    i += n;
  }
  return out;
}

std::optional<std::array<std::uint8_t, 256>> componentTransferTable(const Node& func) {
  const std::string type = lower_trim(attr_text(func, "type"));
  if (type.empty() || type == "identity") return std::nullopt;
  const std::vector<double> tv = filter_number_list(attr_text(func, "tableValues"));
  const std::size_t n = tv.size();
  if ((type == "table" || type == "discrete") && n == 0) return std::nullopt;
  const double slope = number_attr(func, "slope", 1);
  const double intercept = number_attr(func, "intercept", 0);
  const double amplitude = number_attr(func, "amplitude", 1);
  const double exponent = number_attr(func, "exponent", 1);
  const double offset = number_attr(func, "offset", 0);
  std::array<std::uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    const double c = i / 255.0;
    double v = c;
    if (type == "table") {
      if (n == 1) {
        v = tv[0];
      } else {
        const double x = c * double(n - 1);
        const std::size_t k = std::min(static_cast<std::size_t>(x), n - 2);
        v = tv[k] + (x - double(k)) * (tv[k + 1] - tv[k]);
      }
    } else if (type == "discrete") {
      const std::size_t k = std::min(static_cast<std::size_t>(c * double(n)), n - 1);
      v = tv[k];
    } else if (type == "linear") {
      v = slope * c + intercept;
    } else if (type == "gamma") {
      v = amplitude * std::pow(c, exponent) + offset;
    }
    if (std::isnan(v)) v = 0;
    t[std::size_t(i)] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5);
  }
  return t;
}

FilterInput parseFilterInput(std::string_view text) {
  const std::string t = trim_whitespace(text);
  FilterInput in;
  if (t.empty()) return in;
  using K = FilterInput::Kind;
  if (t == "SourceGraphic")
    in.kind = K::source_graphic;
  else if (t == "SourceAlpha")
    in.kind = K::source_alpha;
  else if (t == "BackgroundImage")
    in.kind = K::background_image;
  else if (t == "BackgroundAlpha")
    in.kind = K::background_alpha;
  else if (t == "FillPaint")
    in.kind = K::fill_paint;
  else if (t == "StrokePaint")
    in.kind = K::stroke_paint;
  else {
    in.kind = K::named;
    in.name = t;
  }
  return in;
}

namespace {

// The href chain of a filter element: itself first, then what it references, at most 16.
std::vector<const Node*> href_chain(const Node& filter, const FilterIdLookup& lookup) {
  std::vector<const Node*> chain{&filter};
  while (lookup && chain.size() < std::size_t(kMaxHrefChain)) {
    std::string ref = trim_whitespace(chain.back()->href());
    if (ref.empty() || ref[0] != '#') break;
    const Node* next = lookup(std::string_view(ref).substr(1));
    if (!next || !next->is_element() || next->kind != ElementKind::filter) break;
    if (std::find(chain.begin(), chain.end(), next) != chain.end()) break;
    chain.push_back(next);
  }
  return chain;
}

const Node& attr_owner(const std::vector<const Node*>& chain, std::string_view name) {
  for (const Node* n : chain) {
    if (has_attr(*n, name)) return *n;
  }
  return *chain.front();
}

bool has_primitives(const Node& n) {
  for (const Node& c : n.children) {
    if (c.is_element() && lower_local(c).rfind("fe", 0) == 0) return true;
  }
  return false;
}

}  // namespace

std::array<double, 3> primitivePoint(const FilterChainState& st, double x, double y, double z) {
  if (!st.primitive_units_bbox) return {x, y, z};
  return {st.box.x0 + x * st.W, st.box.y0 + y * st.H,
          z * std::sqrt(st.W * st.W + st.H * st.H) / std::sqrt(2.0)};
}

std::array<double, 3> distantLightDirection(const Node& light) {
  const double az = number_attr(light, "azimuth", 0) * M_PI / 180;
  const double el = number_attr(light, "elevation", 0) * M_PI / 180;
  return {std::cos(az) * std::cos(el), std::sin(az) * std::cos(el), std::sin(el)};
}

std::uint32_t lightingColor(const Node& p) {
  const auto v = style_property(p, "lighting-color");
  if (!v) return 0xFFFFFFFFu;
  const std::string t = trim_whitespace(*v);
  if (t.empty() || lowercase_copy(t) == "currentcolor") return 0xFFFFFFFFu;
  std::uint32_t c = 0xFFFFFFFFu;
  if (!parse_css_color(t, c)) return 0xFFFFFFFFu;
  return c;
}

namespace {

void read_lighting(const Node& p, bool specular, const FilterChainState& st, FilterPrimitive& out) {
  const Node* light = nullptr;
  std::string lname;
  for (const Node& c : p.children) {
    if (!c.is_element()) continue;
    const std::string n = lower_local(c);
    if (n == "fedistantlight" || n == "fepointlight" || n == "fespotlight") {
      light = &c;
      lname = n;
      break;
    }
  }
  if (!light) {
    out.valid = false;
    return;
  }
  LightingParams& lp = out.lighting;
  lp.specular = specular;
  lp.color = lightingColor(p);
  lp.surface_scale = number_attr(p, "surfaceScale", 1);
  lp.constant =
      specular ? number_attr(p, "specularConstant", 1) : number_attr(p, "diffuseConstant", 1);
  lp.exponent = number_attr(p, "specularExponent", 1);
  LightSource& L = lp.light;
  if (lname == "fedistantlight") {
    L.kind = LightSource::Kind::distant;
    L.direction = distantLightDirection(*light);
  } else {
    L.kind = lname == "fepointlight" ? LightSource::Kind::point : LightSource::Kind::spot;
    L.position = primitivePoint(st, number_attr(*light, "x", 0), number_attr(*light, "y", 0),
                                number_attr(*light, "z", 0));
    if (L.kind == LightSource::Kind::spot) {
      L.target =
          primitivePoint(st, number_attr(*light, "pointsAtX", 0),
                         number_attr(*light, "pointsAtY", 0), number_attr(*light, "pointsAtZ", 0));
      L.spot_exponent = number_attr(*light, "specularExponent", 1);
      L.cone_degrees = has_attr(*light, "limitingConeAngle")
                           ? number_attr(*light, "limitingConeAngle", 180)
                           : 180;
    }
  }
  // Negative constants and non-finite values have no lighting; such a primitive yields nothing.
  if (!(lp.constant >= 0) || !finite(lp.surface_scale) || !finite(lp.exponent) ||
      !finite(L.spot_exponent) || !finite(L.cone_degrees)) {
    out.valid = false;
  }
  for (int i = 0; i < 3; ++i) {
    if (!finite(L.direction[i]) || !finite(L.position[i]) || !finite(L.target[i]))
      out.valid = false;
  }
}

}  // namespace

namespace {

// Whether an feImage's reference names something: a local reference must resolve in the
// document; any other reference (a file or data URL) is taken as naming an image.
bool image_reference_resolves(const Node& fe_image, const FilterChainState& st) {
  std::string ref = trim_whitespace(fe_image.href());
  if (ref.empty()) return false;
  if (ref[0] != '#') return true;
  return (*st.lookup)(std::string_view(ref).substr(1)) != nullptr;
}

}  // namespace

FilterPrimitive buildFilterPrimitive(const Node& p, FilterColorSpace& space, const Rect& subregion,
                                     const FilterChainState& st, bool& partly_unsupported) {
  FilterPrimitive fp;
  const std::string name = lower_local(p);
  fp.name = name;
  fp.inputs = primitive_inputs(p, name);
  fp.subregion = subregion;
  fp.space = space;
  fp.input_space = space;
  const double sx = st.primitive_units_bbox ? st.W : 1;
  const double sy = st.primitive_units_bbox ? st.H : 1;
  const double sdiag = std::sqrt(sx * sx + sy * sy) / std::sqrt(2.0);

  if (name == "fegaussianblur") {
    fp.kind = FilterPrimitiveKind::gaussian_blur;
    auto [a, b] = pair_from(filter_number_list(attr_text(p, "stdDeviation")), 0);
    fp.std_x = a * sx;
    fp.std_y = b * sy;
    if (!(fp.std_x >= 0) || !(fp.std_y >= 0) || !finite(fp.std_x) || !finite(fp.std_y))
      fp.valid = false;
  } else if (name == "feoffset") {
    fp.kind = FilterPrimitiveKind::offset;
    fp.dx = number_attr(p, "dx", 0) * sx;
    fp.dy = number_attr(p, "dy", 0) * sy;
    if (!finite(fp.dx) || !finite(fp.dy)) fp.valid = false;
  } else if (name == "feflood") {
    fp.kind = FilterPrimitiveKind::flood;
    fp.color = flood_color(p);
  } else if (name == "fecolormatrix") {
    fp.kind = FilterPrimitiveKind::color_matrix;
    read_color_matrix(p, fp);
  } else if (name == "feblend") {
    fp.kind = FilterPrimitiveKind::blend;
    const std::string mode = lower_trim(attr_text(p, "mode"));
    fp.op = CAIRO_OPERATOR_OVER;
    if (!mode.empty() && mode != "normal") {
      BlendMode bm;
      cairo_operator_t op;
      if (cssBlendMode(mode, bm) && cairo_operator_for(bm, op)) {
        fp.op = op;
      } else {
        partly_unsupported = true;
      }
    }
  } else if (name == "fecomposite") {
    fp.kind = FilterPrimitiveKind::composite;
    const std::string op = lower_trim(attr_text(p, "operator"));
    if (op == "arithmetic") {
      fp.arithmetic = true;
      fp.k1 = number_attr(p, "k1", 0);
      fp.k2 = number_attr(p, "k2", 0);
      fp.k3 = number_attr(p, "k3", 0);
      fp.k4 = number_attr(p, "k4", 0);
      if (!finite(fp.k1) || !finite(fp.k2) || !finite(fp.k3) || !finite(fp.k4)) fp.valid = false;
    } else {
      fp.op = compositeBlendMode(op);
    }
  } else if (name == "femerge") {
    fp.kind = FilterPrimitiveKind::merge;
  } else if (name == "fecomponenttransfer") {
    fp.kind = FilterPrimitiveKind::component_transfer;
    read_component_transfer(p, fp);
  } else if (name == "fetile") {
    fp.kind = FilterPrimitiveKind::tile;
  } else if (name == "feconvolvematrix") {
    fp.kind = FilterPrimitiveKind::convolve_matrix;
    read_convolve(p, fp);
  } else if (name == "fedropshadow") {
    fp.kind = FilterPrimitiveKind::drop_shadow;
    auto [a, b] = pair_from(filter_number_list(attr_text(p, "stdDeviation")), 2);
    fp.std_x = a * sx;
    fp.std_y = b * sy;
    fp.dx = number_attr(p, "dx", 2) * sx;
    fp.dy = number_attr(p, "dy", 2) * sy;
    fp.color = flood_color(p);
    if (!(fp.std_x >= 0) || !(fp.std_y >= 0) || !finite(fp.std_x) || !finite(fp.std_y) ||
        !finite(fp.dx) || !finite(fp.dy)) {
      fp.valid = false;
    }
  } else if (name == "femorphology") {
    fp.kind = FilterPrimitiveKind::morphology;
    auto [a, b] = pair_from(filter_number_list(attr_text(p, "radius")), 0);
    if (!(a >= 0) || !(b >= 0)) fp.valid = false;
    fp.radius_x = a * sx;
    fp.radius_y = b * sy;
    fp.dilate = lower_trim(attr_text(p, "operator")) == "dilate";
  } else if (name == "fedisplacementmap") {
    fp.kind = FilterPrimitiveKind::displacement_map;
    // Its input keeps its colour space, which becomes the primitive's.
    fp.space = input_space(fp.inputs[0], st);
    fp.input_space = fp.space;
    fp.scale = number_attr(p, "scale", 0) * (st.primitive_units_bbox ? sdiag : 1);
    if (!finite(fp.scale)) fp.valid = false;
    fp.x_channel = channelSelector(attr_text(p, "xChannelSelector"));
    fp.y_channel = channelSelector(attr_text(p, "yChannelSelector"));
  } else if (name == "feturbulence") {
    fp.kind = FilterPrimitiveKind::turbulence;
    TurbulenceParams& t = fp.turbulence;
    auto [fx, fy] = pair_from(filter_number_list(attr_text(p, "baseFrequency")), 0);
    if (!(fx >= 0) || !(fy >= 0) || !finite(fx) || !finite(fy)) fp.valid = false;
    t.base_freq_x = fx;
    t.base_freq_y = fy;
    const double oct = std::round(number_attr(p, "numOctaves", 1));
    if (!(oct < 256)) fp.valid = false;
    t.octaves = oct >= 1 && oct < 256 ? static_cast<int>(oct) : 0;
    // The seed is truncated towards zero, as the noise reference asks.
    const double seed = std::trunc(number_attr(p, "seed", 0));
    t.seed =
        static_cast<long>(std::isnan(seed) ? 0 : std::clamp(seed, -2147483647.0, 2147483647.0));
    t.fractal_noise = lower_trim(attr_text(p, "type")) == "fractalnoise";
    const double tw = std::round(fp.subregion.x1 - fp.subregion.x0);
    const double th = std::round(fp.subregion.y1 - fp.subregion.y0);
    if (lower_trim(attr_text(p, "stitchTiles")) == "stitch" && tw > 0 && th > 0) {
      t.stitch = true;
      t.tile_x = fp.subregion.x0;
      t.tile_y = fp.subregion.y0;
      t.tile_w = tw;
      t.tile_h = th;
    }
  } else if (name == "fediffuselighting" || name == "fespecularlighting") {
    const bool spec = name == "fespecularlighting";
    fp.kind = spec ? FilterPrimitiveKind::specular_lighting : FilterPrimitiveKind::diffuse_lighting;
    read_lighting(p, spec, st, fp);
  } else if (name == "feimage" && st.lookup != nullptr && !image_reference_resolves(p, st)) {
    // An feImage naming nothing yields transparent black.
    fp.kind = FilterPrimitiveKind::flood;
    fp.color = 0;
  } else {
    // Unknown primitive (feImage, a stray feMergeNode, a misspelling): passes `in` through.
    fp.kind = FilterPrimitiveKind::passthrough;
    fp.inputs = {parseFilterInput(attr_text(p, "in"))};
    partly_unsupported = true;
  }

  space = fp.space;
  if (has_attr(p, "result")) fp.result = attr_text(p, "result");
  return fp;
}

bool filterDependsOnBox(const Node& node, const FilterIdLookup& lookup) {
  const Attr* a = node.find("filter");
  if (!a || !a->has_value || !lookup) return true;
  const PaintValue ref = read_paint(trim_whitespace(a->value));
  if (ref.server_id.empty()) return true;
  const Node* f = lookup(ref.server_id);
  if (!f || !f->is_element() || f->kind != ElementKind::filter) return true;
  if (lower_trim(attr_text(*f, "filterUnits")) != "userspaceonuse") return true;
  return lower_trim(attr_text(*f, "primitiveUnits")) == "objectboundingbox";
}

FilterChain buildFilterChain(const Node& filter, const Rect& box, double reference_width,
                             double reference_height, const FilterIdLookup& lookup) {
  FilterChain chain;
  const std::vector<const Node*> refs = href_chain(filter, lookup);

  FilterChainState st;
  if (lookup) st.lookup = &lookup;
  st.box = box;
  st.ref_w = reference_width;
  st.ref_h = reference_height;
  if (!box.empty()) {
    st.W = box.x1 - box.x0;
    st.H = box.y1 - box.y0;
  }
  st.primitive_units_bbox = lower_trim(attr_text(attr_owner(refs, "primitiveUnits"),
                                                 "primitiveUnits")) == "objectboundingbox";
  const bool filter_user =
      lower_trim(attr_text(attr_owner(refs, "filterUnits"), "filterUnits")) == "userspaceonuse";

  // Filter region: absent attributes count as the percentages -10 %, -10 %, 120 %, 120 %.
  auto region_value = [&](std::string_view name, double default_pct, bool horizontal) {
    LengthValue v = lengthAttr(attr_owner(refs, name), name);
    if (!v.present) {
      v.percentage = true;
      v.number = default_pct;
    }
    if (!v.percentage) return v.number;
    const double f = v.number / 100;
    if (!filter_user) return f;
    return f * (horizontal ? reference_width : reference_height);
  };
  const double rx = region_value("x", -10, true);
  const double ry = region_value("y", -10, false);
  const double rw = region_value("width", 120, true);
  const double rh = region_value("height", 120, false);
  Rect region;
  if (filter_user) {
    region = Rect{rx, ry, rx + rw, ry + rh};
  } else {
    const double left = box.x0 + rx * st.W;
    const double top = box.y0 + ry * st.H;
    region = Rect{left, top, left + rw * st.W, top + rh * st.H};
  }
  st.region = float_rect(region.x0, region.y0, region.x1, region.y1);
  chain.region = st.region;
  chain.primitive_units_bbox = st.primitive_units_bbox;
  chain.box = box;

  // Effect settings.
  chain.effect = effectSettings(attr_owner(refs, "data-fnwa-sksl"));
  if (chain.effect.invalid) chain.partly_unsupported = true;

  // The primitives come from the nearest element of the chain that has any.
  const Node* owner = refs.front();
  for (const Node* n : refs) {
    if (has_primitives(*n)) {
      owner = n;
      break;
    }
  }
  std::optional<FilterColorSpace> filter_space;
  for (const Node* n : refs) {
    filter_space = decided_space(*n);
    if (filter_space) break;
  }

  for (const Node& p : owner->children) {
    if (!p.is_element()) continue;
    const std::string name = lower_local(p);
    if (name.rfind("fe", 0) != 0) continue;
    const std::vector<FilterInput> inputs = primitive_inputs(p, name);

    // Default subregion: the filter region, unless every input is a named result or the
    // implicit input while there is a previous result that yields something.
    bool union_of_inputs = !inputs.empty() && name != "fetile";
    for (const FilterInput& in : inputs) {
      if (in.kind == FilterInput::Kind::named) continue;
      if (in.kind == FilterInput::Kind::implicit && st.has_previous && st.previous.valid) continue;
      union_of_inputs = false;
    }
    Rect def = st.region;
    if (union_of_inputs) {
      def = Rect{};
      for (const FilterInput& in : inputs) def.unite(input_subregion(in, st));
    }
    // Subregion from the primitive's own x, y, width and height.
    auto sub_value = [&](std::string_view attr, bool horizontal, double fallback, bool is_pos) {
      const LengthValue v = lengthAttr(p, attr);
      if (!v.present) return fallback;
      double val = v.number;
      if (v.percentage) {
        val = v.number / 100;
        if (!st.primitive_units_bbox) val *= horizontal ? st.ref_w : st.ref_h;
      }
      if (st.primitive_units_bbox) {
        const double origin = horizontal ? st.box.x0 : st.box.y0;
        const double size = horizontal ? st.W : st.H;
        val = is_pos ? origin + val * size : val * size;
      }
      return val;
    };
    const double left = sub_value("x", true, def.x0, true);
    const double top = sub_value("y", false, def.y0, true);
    const double width = sub_value("width", true, def.x1 - def.x0, false);
    const double height = sub_value("height", false, def.y1 - def.y0, false);
    const Rect subregion = float_rect(left, top, left + width, top + height);

    // Colour space: the primitive's own setting, else the filter's, else linearRGB.
    FilterColorSpace space = FilterColorSpace::linearRGB;
    if (auto s = decided_space(p)) {
      space = *s;
    } else if (filter_space) {
      space = *filter_space;
    }
    bool partly = false;
    FilterPrimitive fp = buildFilterPrimitive(p, space, subregion, st, partly);
    if (partly) chain.partly_unsupported = true;

    FilterChainState::Entry entry{fp.subregion, fp.space, fp.valid};
    if (!fp.valid) {
      // Yields nothing: read later as the source graphic, which is sRGB.
      entry.space = FilterColorSpace::sRGB;
    }
    if (!fp.valid) chain.in_error = true;
    if (!fp.result.empty()) st.results[fp.result] = entry;
    st.previous = entry;
    st.has_previous = true;
    chain.primitives.push_back(std::move(fp));
  }
  return chain;
}

ColorMatrix saturate_matrix(double s) {
  return {0.213 + 0.787 * s,
          0.715 - 0.715 * s,
          0.072 - 0.072 * s,
          0,
          0,
          0.213 - 0.213 * s,
          0.715 + 0.285 * s,
          0.072 - 0.072 * s,
          0,
          0,
          0.213 - 0.213 * s,
          0.715 - 0.715 * s,
          0.072 + 0.928 * s,
          0,
          0,
          0,
          0,
          0,
          1,
          0};
}

ColorMatrix hue_rotate_matrix(double degrees) {
  const double a = degrees * M_PI / 180;
  const double c = std::cos(a), s = std::sin(a);
  return {0.213 + c * 0.787 - s * 0.213,
          0.715 - c * 0.715 - s * 0.715,
          0.072 - c * 0.072 + s * 0.928,
          0,
          0,
          0.213 - c * 0.213 + s * 0.143,
          0.715 + c * 0.285 + s * 0.140,
          0.072 - c * 0.072 - s * 0.283,
          0,
          0,
          0.213 - c * 0.213 - s * 0.787,
          0.715 - c * 0.715 + s * 0.715,
          0.072 + c * 0.928 + s * 0.072,
          0,
          0,
          0,
          0,
          0,
          1,
          0};
}

}  // namespace svgscene

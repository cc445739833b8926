#include "geometry/freehand/text_pencil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "scene/node_builders.h"
#include "scene/scene.h"
#include "scene/transaction.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct SpeedMap {
  double lo, hi, ref, base;
  explicit SpeedMap(const TextPencilSpeedProfile& p)
      : lo(p.min_scale > 0 ? p.min_scale : 1),
        hi(std::max(p.max_scale, lo)),
        ref(p.speed_ref > 0 ? p.speed_ref : 1),
        base(p.ratio_base > 1 ? p.ratio_base : 3) {}
  double h(double speed) const {
    const double v = speed > 0 ? std::log(speed / ref) / std::log(base) : -1;
    return std::clamp(std::isnan(v) ? -1.0 : v, -1.0, 1.0);
  }
  double scale(double speed) const {
    const double x = h(speed);
    const double s = x < 0 ? 1 + (1 - lo) * x : 1 + (hi - 1) * x;
    return std::clamp(s, lo, hi);
  }
  double mix(double speed) const { return (h(speed) + 1) / 2; }
};

// The sample values at distance u: held before the first and after the last position, linear
// between the two around u (the earlier one's value when their positions are equal).
double interpolate(const std::vector<double>& pos, const std::vector<double>& val, double u) {
  if (!(u > pos.front())) return val.front();
  if (u >= pos.back()) return val.back();
  const std::size_t j =
      static_cast<std::size_t>(std::upper_bound(pos.begin(), pos.end(), u) - pos.begin());
  if (j == 0) return val.front();
  if (j >= pos.size()) return val.back();
  const double span = pos[j] - pos[j - 1];
  if (!(span > 0)) return val[j - 1];
  return val[j - 1] + (u - pos[j - 1]) / span * (val[j] - val[j - 1]);
}

double round_005(double v) { return std::round(v / 0.05) * 0.05; }

std::string two_decimals(double v) { return js_number_to_string(std::round(v * 100) / 100); }

}  // namespace

double text_pencil_speed_scale(const TextPencilSpeedProfile& profile, double speed) {
  return SpeedMap(profile).scale(speed);
}

double text_pencil_speed_mix(const TextPencilSpeedProfile& profile, double speed) {
  return SpeedMap(profile).mix(speed);
}

bool parse_hex_rgb(const std::string& color, std::array<int, 3>& rgb) {
  std::size_t b = 0, e = color.size();
  while (b < e && (color[b] == ' ' || color[b] == '\t')) ++b;
  while (e > b && (color[e - 1] == ' ' || color[e - 1] == '\t')) --e;
  if (b < e && color[b] == '#') ++b;
  const std::size_t n = e - b;
  if (n != 3 && n != 6 && n != 8) return false;
  int digits[8] = {};
  for (std::size_t i = 0; i < n; ++i) {
    digits[i] = hex_digit_value(color[b + i]);
    if (digits[i] < 0) return false;
  }
  for (int c = 0; c < 3; ++c) {
    rgb[c] = n == 3 ? digits[c] * 17 : digits[2 * c] * 16 + digits[2 * c + 1];
  }
  return true;
}

std::string mix_hex_colors(const std::string& a, const std::string& b, double factor) {
  std::array<int, 3> ca{}, cb{};
  if (!parse_hex_rgb(a, ca) || !parse_hex_rgb(b, cb)) return {};
  const double f = std::isnan(factor) ? 0 : std::clamp(factor, 0.0, 1.0);
  char buf[8];
  int out[3];
  for (int c = 0; c < 3; ++c) {
    const double v = std::round(ca[c] + f * (cb[c] - ca[c]));
    out[c] = static_cast<int>(std::clamp(v, 0.0, 255.0));
  }
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", out[0], out[1], out[2]);
  return buf;
}

TextPencilSlice text_pencil_slice(const std::string& text, const std::vector<double>& advances,
                                  const std::vector<std::size_t>& boundaries,
                                  std::size_t requested_start,
                                  const TextPencilSliceOptions& options, double length) {
  TextPencilSlice empty;
  const std::size_t n = advances.size();
  if (n == 0 || !(length > 0) || boundaries.size() != n + 1 || text.empty()) return empty;
  // Boundaries that fall back or run past the text would read outside it.
  if (boundaries.back() > text.size()) return empty;
  for (std::size_t k = 1; k < boundaries.size(); ++k) {
    if (boundaries[k] < boundaries[k - 1]) return empty;
  }

  std::size_t i = requested_start < n ? requested_start : (options.start < n ? options.start : 0);
  while (i < n && boundaries[i] < text.size() && is_ws(text[boundaries[i]])) ++i;
  if (i >= n) return empty;

  const TextPencilSpeedProfile& p = options.profile;
  const bool samples_ok = p.positions.size() == p.speeds.size() && p.positions.size() >= 2 &&
                          p.speed_ref > 0 && p.ratio_base > 1;
  const bool by_size =
      p.size_by_speed && samples_ok && p.min_scale > 0 && p.min_scale <= p.max_scale;
  const bool by_color =
      p.color_by_speed && samples_ok && !p.slow_color.empty() && !p.fast_color.empty();

  std::vector<double> sample_scale, sample_mix;
  if (by_size || by_color) {
    const std::size_t m = p.speeds.size();
    const std::size_t r = static_cast<std::size_t>(std::max(p.smooth_radius, 0));
    std::vector<double> prefix(m + 1, 0.0);
    for (std::size_t k = 0; k < m; ++k) prefix[k + 1] = prefix[k] + p.speeds[k];
    const SpeedMap map(p);
    sample_scale.resize(m);
    sample_mix.resize(m);
    for (std::size_t k = 0; k < m; ++k) {
      const std::size_t lo = k > r ? k - r : 0;
      const std::size_t hi = std::min(m - 1, r > m ? m - 1 : k + r);
      const double mean = (prefix[hi + 1] - prefix[lo]) / static_cast<double>(hi + 1 - lo);
      sample_scale[k] = map.scale(mean);
      sample_mix[k] = map.mix(mean);
    }
  }

  std::vector<double> scales;
  std::vector<std::string> fills;
  double u = 0;
  std::size_t k = i;
  for (; k < n; ++k) {
    double scale = 1;
    if (by_size) {
      scale = std::clamp(round_005(interpolate(p.positions, sample_scale, u)), p.min_scale,
                         p.max_scale);
    }
    // NaN advances stop the layout like an advance that does not fit.
    if (!(u + scale * advances[k] <= length)) break;
    std::string fill;
    if (by_color) {
      const double f = std::clamp(round_005(interpolate(p.positions, sample_mix, u)), 0.0, 1.0);
      fill = mix_hex_colors(p.slow_color, p.fast_color, f);
    }
    scales.push_back(scale);
    fills.push_back(std::move(fill));
    u += scale * advances[k];
  }
  if (k == i) return empty;

  auto ws_at = [&](std::size_t c) {
    return boundaries[c] < text.size() && boundaries[c] < boundaries[c + 1] &&
           is_ws(text[boundaries[c]]);
  };
  std::size_t end = k, next = k;
  if (options.per_word == 1 && k < n) {
    for (std::size_t j = k; j > i; --j) {
      if (ws_at(j)) {
        end = j;
        next = j + 1;
        break;
      }
    }
  }
  while (end > i && ws_at(end - 1)) --end;
  if (end == i) return empty;

  TextPencilSlice slice;
  slice.first = i;
  slice.count = end - i;
  slice.next = next;
  slice.text = text.substr(boundaries[i], boundaries[end] - boundaries[i]);
  slice.scales.assign(scales.begin(), scales.begin() + static_cast<std::ptrdiff_t>(slice.count));
  slice.fills.assign(fills.begin(), fills.begin() + static_cast<std::ptrdiff_t>(slice.count));
  for (std::size_t c = 0; c < slice.count; ++c) {
    slice.natural_length += advances[i + c] * slice.scales[c];
  }
  for (std::size_t c = 0; c < slice.count;) {
    std::size_t e = c + 1;
    while (e < slice.count && slice.scales[e] == slice.scales[c] &&
           slice.fills[e] == slice.fills[c]) {
      ++e;
    }
    slice.runs.push_back({text.substr(boundaries[i + c], boundaries[i + e] - boundaries[i + c]),
                          slice.scales[c], slice.fills[c]});
    c = e;
  }
  if (options.natural_spacing == 1 && slice.count > 1 && length > slice.natural_length) {
    slice.letter_spacing = (length - slice.natural_length) / static_cast<double>(slice.count - 1);
  }
  return slice;
}

TextPencilResult text_pencil_stroke(Scene& scene, std::uint64_t parent, std::size_t index,
                                    const std::string& d, const std::vector<TextPencilRun>& runs,
                                    const TextPencilStyle& style,
                                    const std::function<std::string()>& make_id, bool select) {
  TextPencilResult result;
  std::string full;
  bool styled = false;
  for (const TextPencilRun& r : runs) {
    full += r.text;
    if (!r.text.empty() && (r.scale != 1 || !r.fill.empty())) styled = true;
  }
  if (d.empty() || parent == 0 || full.empty() || !make_id) return result;
  result.path_id = make_id();
  result.text_id = make_id();
  if (result.path_id.empty() || result.text_id.empty()) {
    result.path_id.clear();
    result.text_id.clear();
    return result;
  }

  Node path = make_empty_element("path", {{"id", result.path_id},
                                          {"d", d},
                                          {"fill", "none"},
                                          {"stroke", "none"},
                                          {"style", "pointer-events:inherit"}});
  const double base = style.font_size > 0 ? style.font_size : 24;
  Node text = make_element(
      "text", {{"id", result.text_id}, {"fill", style.fill.empty() ? "#000000" : style.fill}});
  if (!style.stroke.empty() && style.stroke != "none") {
    text.attrs.push_back(make_attr("stroke", style.stroke));
    text.attrs.push_back(make_attr("stroke-width", "0"));
  }
  text.attrs.push_back(make_attr("font-size", js_number_to_string(base)));
  text.attrs.push_back(
      make_attr("font-family", style.font_family.empty() ? "Helvetica" : style.font_family));
  if (style.letter_spacing != 0) {
    text.attrs.push_back(make_attr("letter-spacing", js_number_to_string(style.letter_spacing)));
  }
  text.attrs.push_back(make_attr("xml:space", "preserve"));
  Node text_path = make_element("textPath", {{"xlink:href", "#" + result.path_id}});
  if (!styled) {
    text_path.children.push_back(make_text(escape_text(full)));
  } else {
    for (const TextPencilRun& r : runs) {
      if (r.text.empty()) continue;
      std::vector<std::pair<std::string, std::string>> attrs;
      if (r.scale != 1) attrs.emplace_back("font-size", two_decimals(r.scale * base));
      if (!r.fill.empty()) attrs.emplace_back("fill", r.fill);
      if (attrs.empty()) {
        text_path.children.push_back(make_text(escape_text(r.text)));
      } else {
        Node tspan = make_element("tspan", attrs);
        tspan.children.push_back(make_text(escape_text(r.text)));
        text_path.children.push_back(std::move(tspan));
      }
    }
  }
  text.children.push_back(std::move(text_path));

  result.label = "Text Pencil";
  Transaction tx = scene.begin(result.label, false);
  result.path_nid = tx.insert(parent, index, std::move(path));
  result.text_nid = result.path_nid ? tx.insert(parent, index + 1, std::move(text)) : 0;
  if (result.path_nid == 0 || result.text_nid == 0) {
    // No parent to hold them: nothing is written.
    scene.rollback(tx);
    result.path_nid = result.text_nid = 0;
    return result;
  }
  // The text path's xlink:href needs its prefix declared for the document to stay well-formed.
  if (const Node* svg = document_root_element(scene.root())) {
    declare_namespace(tx, scene, svg->nid, "xmlns:xlink", kXLinkNamespace);
  }
  if (select) tx.set_selection({result.text_nid});
  scene.commit(tx);
  result.ok = true;
  return result;
}

TextPencilResult text_pencil_stroke_text(Scene& scene, std::uint64_t parent, std::size_t index,
                                         const std::string& d, const std::string& text,
                                         const TextPencilStyle& style,
                                         const std::function<std::string()>& make_id, bool select) {
  if (text.empty()) return {};
  return text_pencil_stroke(scene, parent, index, d, {TextPencilRun{text, 1, {}}}, style, make_id,
                            select);
}

}  // namespace svgscene

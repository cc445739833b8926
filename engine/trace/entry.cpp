#include "trace/entry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "trace/driver.h"

namespace svgtrace {
namespace {

struct Preset {
  const char* name;
  std::uint32_t mode;
  std::int32_t threshold, colors;
  double paths, corners;
  std::int32_t noise;
  std::uint32_t overlapping, ignore_white, snap_lines;
};

constexpr Preset kPresets[] = {
    {"Default", 0, 128, 6, 50, 75, 25, 0, 0, 0},
    {"High Fidelity Photo", 2, 128, 64, 90, 25, 4, 1, 0, 0},
    {"Low Fidelity Photo", 2, 128, 20, 60, 50, 12, 1, 0, 0},
    {"3 Colors", 2, 128, 3, 60, 60, 20, 0, 0, 0},
    {"6 Colors", 2, 128, 6, 65, 60, 16, 0, 0, 0},
    {"16 Colors", 2, 128, 16, 70, 55, 10, 0, 0, 0},
    {"Shades of Gray", 1, 128, 8, 60, 50, 10, 1, 0, 0},
    {"Black and White Logo", 0, 128, 6, 95, 80, 8, 0, 1, 1},
    {"Sketched Art", 0, 150, 6, 50, 50, 100, 0, 1, 0},
    {"Silhouettes", 0, 200, 6, 40, 60, 30, 0, 1, 0},
    {"Line Art", 0, 128, 6, 80, 70, 10, 0, 1, 0},
    {"Technical Drawing", 0, 128, 6, 95, 90, 4, 0, 1, 1},
};
constexpr std::uint32_t kPresetCount = sizeof(kPresets) / sizeof(kPresets[0]);

void fill(TraceOptions& o, const Preset& p) {
  o.mode = p.mode;
  o.threshold = p.threshold;
  o.colors = p.colors;
  o.paths = p.paths;
  o.corners = p.corners;
  o.noise = p.noise;
  o.overlapping = p.overlapping;
  o.ignore_white = p.ignore_white;
  o.snap_lines = p.snap_lines;
  o.max_anchors = 0;
}

// The 25 code points with the White_Space property.
constexpr char32_t kWhiteSpace[] = {0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085,
                                    0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                    0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                                    0x2029, 0x202F, 0x205F, 0x3000};

bool is_white_space(char32_t c) {
  return std::find(std::begin(kWhiteSpace), std::end(kWhiteSpace), c) != std::end(kWhiteSpace);
}

// Decodes one UTF-8 sequence at text[i]; its length in `len`, 0 when invalid.
char32_t decode(std::string_view text, std::size_t i, std::size_t& len) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char c = b(0);
  len = 0;
  if (c < 0x80) {
    len = 1;
    return c;
  }
  std::size_t need;
  char32_t cp, min;
  if ((c & 0xE0) == 0xC0)
    need = 2, cp = c & 0x1F, min = 0x80;
  else if ((c & 0xF0) == 0xE0)
    need = 3, cp = c & 0x0F, min = 0x800;
  else if ((c & 0xF8) == 0xF0)
    need = 4, cp = c & 0x07, min = 0x10000;
  else
    return 0;
  if (i + need > text.size()) return 0;
  for (std::size_t k = 1; k < need; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  len = need;
  return cp;
}

const char kHex[] = "0123456789abcdef";

void append_attr(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

bool near(const Point& a, const Point& b) {
  return std::hypot(a.x - b.x, a.y - b.y) <= kHandleEpsilon;
}

template <class Fn>
char* guarded(char** error, Fn&& fn) noexcept {
  try {
    return fn();
  } catch (...) {
    // Allocation is the only thing that throws in here.
    if (error) *error = new_c_string(kOutOfMemoryText);
    return nullptr;
  }
}

}  // namespace

void append_integer(std::string& out, std::int64_t value) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

void append_integer(std::string& out, std::uint64_t value) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

TraceParams trace_params_from(const TraceOptions& o) {
  TraceParams p;
  p.paths = std::isfinite(o.paths) ? std::clamp(o.paths, 0.0, 100.0) : 50.0;
  p.corners = std::isfinite(o.corners) ? std::clamp(o.corners, 0.0, 100.0) : 75.0;
  p.colors = static_cast<std::uint32_t>(std::clamp<std::int32_t>(o.colors, 2, 256));
  p.noise = o.noise < 0 ? 0u : static_cast<std::uint32_t>(o.noise);
  p.threshold = static_cast<std::uint8_t>(std::clamp<std::int32_t>(o.threshold, 0, 255));
  p.mode = o.mode == 0 ? 0 : o.mode == 1 ? 1 : 2;
  p.overlapping = o.overlapping == 1;
  p.ignore_white = o.ignore_white != 0;
  p.snap_lines = o.snap_lines != 0;
  return p;
}

std::uint64_t anchor_budget_from(const TraceOptions& o) {
  return o.max_anchors > 0 ? static_cast<std::uint64_t>(o.max_anchors) : kNoBudget;
}

std::optional<std::size_t> rgba_byte_length(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const std::uint64_t w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
  constexpr std::uint64_t kMax = std::numeric_limits<std::ptrdiff_t>::max();
  if (w > kMax / h || w * h > kMax / 4) return std::nullopt;
  return static_cast<std::size_t>(w * h * 4);
}

void write_path_number(std::string& out, double value) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
  std::string_view s(buf, r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf) : 0);
  if (s.find('.') != std::string_view::npos) {
    while (!s.empty() && s.back() == '0') s.remove_suffix(1);
    while (!s.empty() && s.back() == '.') s.remove_suffix(1);
  }
  if (s.empty() || s == "-0") s = "0";
  out += s;
}

std::string shape_path_data(const TracedShape& shape) {
  std::string d;
  auto command = [&](char letter) {
    if (!d.empty()) d += ' ';
    d += letter;
  };
  auto number = [&](double v) {
    d += ' ';
    write_path_number(d, v);
  };
  auto point = [&](const Point& p) {
    number(p.x);
    number(p.y);
  };
  for (const TracePath& path : shape.paths) {
    const auto& nodes = path.nodes;
    const std::size_t n = nodes.size();
    if (n == 0) continue;
    command('M');
    point(nodes[0].anchor);
    const std::size_t segments = path.closed ? (n > 1 ? n : 0) : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const PathNode& a = nodes[i];
      const PathNode& b = nodes[(i + 1) % n];
      if (near(a.out, a.anchor) && near(b.in, b.anchor)) {
        command('L');
        point(b.anchor);
      } else {
        command('C');
        point(a.out);
        point(b.in);
        point(b.anchor);
      }
    }
    if (path.closed) command('Z');
  }
  return d;
}

std::string shapes_to_svg(const std::vector<TracedShape>& shapes, std::uint32_t width,
                          std::uint32_t height) {
  std::string out = "<svg";
  append_attr(out, "xmlns", "http://www.w3.org/2000/svg");
  append_attr(out, "version", "1.1");
  std::string w, h;
  append_integer(w, std::uint64_t{width});
  append_integer(h, std::uint64_t{height});
  append_attr(out, "width", w);
  append_attr(out, "height", h);
  append_attr(out, "viewBox", "0 0 " + w + " " + h);
  out += '>';
  for (const TracedShape& shape : shapes) {
    std::string d = shape_path_data(shape);
    if (d.empty()) continue;
    const Rgb& c = shape.color;
    const char fill[8] = {'#',
                          kHex[c.r >> 4],
                          kHex[c.r & 15],
                          kHex[c.g >> 4],
                          kHex[c.g & 15],
                          kHex[c.b >> 4],
                          kHex[c.b & 15],
                          0};
    out += "<path";
    append_attr(out, "fill", fill);
    append_attr(out, "stroke", "none");
    append_attr(out, "d", d);
    out += "/>";
  }
  out += "</svg>";
  return out;
}

std::optional<std::string_view> trim_white_space(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> chars;  // start, length of each code point
  std::vector<bool> white;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 0;
    char32_t cp = decode(text, i, len);
    if (len == 0) return std::nullopt;
    chars.emplace_back(i, len);
    white.push_back(is_white_space(cp));
    i += len;
  }
  std::size_t first = 0, last = chars.size();
  while (first < last && white[first]) ++first;
  while (last > first && white[last - 1]) --last;
  if (first == last) return std::string_view{};
  const std::size_t begin = chars[first].first;
  const std::size_t end = chars[last - 1].first + chars[last - 1].second;
  return text.substr(begin, end - begin);
}

char* new_c_string(std::string_view text) noexcept {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return out;
}

}  // namespace svgtrace

using namespace svgtrace;

extern "C" {

void trace_options_init(TraceOptions* options) {
  if (options) fill(*options, kPresets[0]);
}

int32_t trace_preset_count(void) { return static_cast<int32_t>(kPresetCount); }

int32_t trace_preset_name(uint32_t index, char* buffer, int32_t capacity) {
  if (index >= kPresetCount) return -1;
  const std::size_t len = std::strlen(kPresets[index].name);
  if (buffer && capacity > 0) {
    const std::size_t copy = std::min<std::size_t>(len, static_cast<std::size_t>(capacity) - 1);
    std::memcpy(buffer, kPresets[index].name, copy);
    buffer[copy] = '\0';
  }
  return static_cast<int32_t>(len);
}

int32_t trace_preset_options(const char* name, TraceOptions* options) {
  if (!name || !options) return 0;
  try {
    std::optional<std::string_view> trimmed = trim_white_space(name);
    if (!trimmed) return 0;
    std::string_view s = *trimmed;
    while (!s.empty() && s.front() == '[') s.remove_prefix(1);
    while (!s.empty() && s.back() == ']') s.remove_suffix(1);
    if (s.empty()) return 0;
    for (const Preset& p : kPresets) {
      std::string_view candidate = p.name;
      if (candidate.size() != s.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < s.size() && same; ++i) {
        auto lower = [](char c) {
          return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        same = lower(s[i]) == lower(candidate[i]);
      }
      if (same) {
        fill(*options, p);
        return 1;
      }
    }
  } catch (...) {
  }
  return 0;
}

char* trace_image_checked(const uint8_t* rgba, int32_t width, int32_t height,
                          const TraceOptions* options, char** error) {
  if (error) *error = nullptr;
  return guarded(error, [&]() -> char* {
    if (height <= 0 || width <= 0 || !rgba || !options) {
      if (error) *error = new_c_string("empty RGBA");
      return nullptr;
    }
    std::optional<std::size_t> bytes = rgba_byte_length(width, height);
    if (!bytes) throw std::bad_alloc();
    const TraceParams params = trace_params_from(*options);
    const std::uint64_t budget = anchor_budget_from(*options);
    TraceResult result;
    {
      std::vector<std::uint8_t> copy(rgba, rgba + *bytes);
      trace_bitmap(result, copy.data(), copy.size(), static_cast<std::uint32_t>(width),
                   static_cast<std::uint32_t>(height), params, budget);
    }
    if (!result.ok) {
      if (error) {
        std::string text = "this trace would make more than ";
        append_integer(text, result.error.budget);
        text +=
            " anchor points, more than the document can show smoothly: raise Noise, lower Paths "
            "or Colors, or pick a lower-fidelity preset";
        *error = new_c_string(text);
      }
      return nullptr;
    }
    std::string svg = shapes_to_svg(result.shapes, static_cast<std::uint32_t>(width),
                                    static_cast<std::uint32_t>(height));
    result = TraceResult{};
    if (svg.find('\0') != std::string::npos) {
      if (error) *error = new_c_string("the tracer produced an invalid string");
      return nullptr;
    }
    char* out = new_c_string(svg);
    if (!out) throw std::bad_alloc();
    return out;
  });
}

void trace_string_free(char* text) { std::free(text); }

}  // extern "C"

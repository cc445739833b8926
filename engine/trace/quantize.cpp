#include "trace/quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <numeric>

namespace svgtrace {
namespace {

std::uint32_t clamp_colors(std::uint32_t colors) {
  return std::clamp<std::uint32_t>(colors, 2, 256);
}

bool opaque(const std::uint8_t* px) { return px[3] >= 128; }

std::uint8_t to_byte(double v) {
  // std::round rounds half away from zero.
  double r = std::round(v);
  if (!(r > 0)) return 0;
  if (r > 255) return 255;
  return static_cast<std::uint8_t>(r);
}

struct Rgbf {
  double r = 0, g = 0, b = 0;
};

double weighted_distance(const Rgbf& p, const Rgbf& q) {
  double dr = p.r - q.r, dg = p.g - q.g, db = p.b - q.b;
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

struct ColorBin {
  std::uint64_t index = 0;
  Rgbf mean;
  double count = 0;
};

double channel(const Rgbf& c, int axis) { return axis == 0 ? c.r : axis == 1 ? c.g : c.b; }

std::size_t nearest(const std::vector<Rgbf>& palette, const Rgbf& c) {
  std::size_t best = 0;
  double best_d = weighted_distance(palette[0], c);
  for (std::size_t i = 1; i < palette.size(); ++i) {
    double d = weighted_distance(palette[i], c);
    if (d < best_d) best_d = d, best = i;
  }
  return best;
}

}  // namespace

QuantizedImage quantize_black_white(const std::uint8_t* rgba, std::size_t width, std::size_t height,
                                    std::uint8_t threshold) {
  QuantizedImage out;
  out.palette = {Rgb{255, 255, 255}, Rgb{0, 0, 0}};
  const std::size_t n = width * height;
  out.labels.assign(n, kNoLabel);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* px = rgba + i * 4;
    if (!opaque(px)) continue;
    out.labels[i] = luminance(px[0], px[1], px[2]) < threshold ? 1 : 0;
  }
  return out;
}

QuantizedImage quantize_gray(const std::uint8_t* rgba, std::size_t width, std::size_t height,
                             std::uint32_t colors) {
  const std::size_t n = width * height;
  std::array<std::uint64_t, 256> hist{};
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* px = rgba + i * 4;
    if (opaque(px)) ++hist[luminance(px[0], px[1], px[2])];
  }
  int lo = 0, hi = 255;
  for (int v = 0; v < 256; ++v)
    if (hist[v]) {
      lo = v;
      break;
    }
  for (int v = 255; v >= 0; --v)
    if (hist[v]) {
      hi = v;
      break;
    }
  const std::uint32_t levels_n = clamp_colors(colors);
  std::vector<double> level(levels_n);
  for (std::uint32_t i = 0; i < levels_n; ++i)
    level[i] = lo + static_cast<double>(i) * (hi - lo) / static_cast<double>(levels_n - 1);

  auto nearest_level = [&](int l) {
    std::size_t best = 0;
    double best_d = std::abs(level[0] - l);
    for (std::size_t i = 1; i < level.size(); ++i) {
      double d = std::abs(level[i] - l);
      if (d < best_d) best_d = d, best = i;
    }
    return best;
  };
  std::vector<double> sum(levels_n), count(levels_n);
  for (int pass = 0; pass < 20; ++pass) {
    std::fill(sum.begin(), sum.end(), 0.0);
    std::fill(count.begin(), count.end(), 0.0);
    for (int l = 0; l < 256; ++l) {
      if (!hist[l]) continue;
      std::size_t k = nearest_level(l);
      sum[k] += static_cast<double>(l) * static_cast<double>(hist[l]);
      count[k] += static_cast<double>(hist[l]);
    }
    bool changed = false;
    for (std::size_t k = 0; k < levels_n; ++k) {
      if (count[k] == 0) continue;
      double v = sum[k] / count[k];
      if (std::abs(v - level[k]) > 0.01) changed = true;
      level[k] = v;
    }
    if (!changed) break;
  }
  std::array<std::uint16_t, 256> table{};
  for (int l = 0; l < 256; ++l) table[l] = static_cast<std::uint16_t>(nearest_level(l));
  std::vector<std::uint16_t> labels(n, kNoLabel);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* px = rgba + i * 4;
    if (opaque(px)) labels[i] = table[luminance(px[0], px[1], px[2])];
  }
  std::vector<Rgb> palette(levels_n);
  for (std::size_t k = 0; k < levels_n; ++k) {
    std::uint8_t v = to_byte(level[k]);
    palette[k] = Rgb{v, v, v};
  }
  return compact_palette(std::move(labels), palette);
}

QuantizedImage quantize_color(const std::uint8_t* rgba, std::size_t width, std::size_t height,
                              std::uint32_t colors) {
  constexpr std::size_t kBins = 32768;
  const std::size_t n = width * height;
  struct Acc {
    std::uint64_t count = 0, r = 0, g = 0, b = 0;
  };
  std::vector<Acc> hist(kBins);
  auto bin_of = [](const std::uint8_t* px) {
    return (static_cast<std::size_t>(px[0] >> 3) << 10) |
           (static_cast<std::size_t>(px[1] >> 3) << 5) | static_cast<std::size_t>(px[2] >> 3);
  };
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* px = rgba + i * 4;
    if (!opaque(px)) continue;
    Acc& a = hist[bin_of(px)];
    ++a.count;
    a.r += px[0], a.g += px[1], a.b += px[2];
  }
  std::vector<ColorBin> bins;
  for (std::size_t i = 0; i < kBins; ++i) {
    const Acc& a = hist[i];
    if (!a.count) continue;
    double c = static_cast<double>(a.count);
    bins.push_back({i, {a.r / c, a.g / c, a.b / c}, c});
  }
  if (bins.empty())
    return compact_palette(std::vector<std::uint16_t>(n, kNoLabel), {Rgb{255, 255, 255}});

  const std::uint32_t target = clamp_colors(colors);
  std::vector<std::vector<std::size_t>> boxes(1);
  boxes[0].resize(bins.size());
  std::iota(boxes[0].begin(), boxes[0].end(), std::size_t{0});
  while (boxes.size() < target) {
    std::size_t best = boxes.size();
    double best_score = 0;
    int best_axis = 0;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      const auto& box = boxes[b];
      if (box.size() < 2) continue;
      double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300}, total = 0;
      for (std::size_t k : box) {
        for (int a = 0; a < 3; ++a) {
          double v = channel(bins[k].mean, a);
          lo[a] = std::min(lo[a], v);
          hi[a] = std::max(hi[a], v);
        }
        total += bins[k].count;
      }
      int axis = 0;
      double m = hi[0] - lo[0];
      for (int a = 1; a < 3; ++a)
        if (hi[a] - lo[a] > m) m = hi[a] - lo[a], axis = a;
      if (!(m > 0)) continue;
      double score = m * std::sqrt(total);
      if (best == boxes.size() || score > best_score)
        best = b, best_score = score, best_axis = axis;
    }
    if (best == boxes.size()) break;
    std::vector<std::size_t> box = std::move(boxes[best]);
    boxes[best] = std::move(boxes.back());
    boxes.pop_back();
    std::stable_sort(box.begin(), box.end(), [&](std::size_t a, std::size_t b) {
      return std::strong_order(channel(bins[a].mean, best_axis), channel(bins[b].mean, best_axis)) <
             0;
    });
    double total = 0;
    for (std::size_t k : box) total += bins[k].count;
    const double half = total / 2;
    std::size_t s = 1;
    double running = 0;
    for (std::size_t i = 0; i < box.size(); ++i) {
      running += bins[box[i]].count;
      if (running >= half) {
        s = i + 1;
        break;
      }
    }
    s = std::clamp<std::size_t>(s, 1, box.size() - 1);
    boxes.emplace_back(box.begin(), box.begin() + static_cast<std::ptrdiff_t>(s));
    boxes.emplace_back(box.begin() + static_cast<std::ptrdiff_t>(s), box.end());
  }

  std::vector<Rgbf> palette;
  palette.reserve(boxes.size());
  for (const auto& box : boxes) {
    Rgbf sum;
    double total = 0;
    for (std::size_t k : box) {
      sum.r += bins[k].mean.r * bins[k].count;
      sum.g += bins[k].mean.g * bins[k].count;
      sum.b += bins[k].mean.b * bins[k].count;
      total += bins[k].count;
    }
    palette.push_back({sum.r / total, sum.g / total, sum.b / total});
  }

  std::vector<Rgbf> sums(palette.size());
  std::vector<double> counts(palette.size());
  for (int pass = 0; pass < 12; ++pass) {
    std::fill(sums.begin(), sums.end(), Rgbf{});
    std::fill(counts.begin(), counts.end(), 0.0);
    for (const ColorBin& bin : bins) {
      std::size_t k = nearest(palette, bin.mean);
      sums[k].r += bin.mean.r * bin.count;
      sums[k].g += bin.mean.g * bin.count;
      sums[k].b += bin.mean.b * bin.count;
      counts[k] += bin.count;
    }
    double largest_shift = 0;
    for (std::size_t k = 0; k < palette.size(); ++k) {
      if (counts[k] == 0) continue;
      Rgbf next{sums[k].r / counts[k], sums[k].g / counts[k], sums[k].b / counts[k]};
      largest_shift = std::max(largest_shift, weighted_distance(next, palette[k]));
      palette[k] = next;
    }
    if (largest_shift < 0.25) break;
  }

  std::vector<std::uint16_t> table(kBins, kNoLabel);
  for (const ColorBin& bin : bins)
    table[bin.index] = static_cast<std::uint16_t>(nearest(palette, bin.mean));
  std::vector<std::uint16_t> labels(n, kNoLabel);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* px = rgba + i * 4;
    if (opaque(px)) labels[i] = table[bin_of(px)];
  }
  std::vector<Rgb> bytes(palette.size());
  for (std::size_t k = 0; k < palette.size(); ++k)
    bytes[k] = Rgb{to_byte(palette[k].r), to_byte(palette[k].g), to_byte(palette[k].b)};
  return compact_palette(std::move(labels), bytes);
}

QuantizedImage compact_palette(std::vector<std::uint16_t> labels, const std::vector<Rgb>& palette) {
  std::vector<bool> used(palette.size(), false);
  for (std::uint16_t l : labels)
    if (l != kNoLabel && l < palette.size()) used[l] = true;
  QuantizedImage out;
  std::vector<std::uint16_t> map(palette.size(), kNoLabel);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    if (!used[i]) continue;
    auto found = std::find(out.palette.begin(), out.palette.end(), palette[i]);
    if (found != out.palette.end()) {
      map[i] = static_cast<std::uint16_t>(found - out.palette.begin());
    } else {
      map[i] = static_cast<std::uint16_t>(out.palette.size());
      out.palette.push_back(palette[i]);
    }
  }
  for (std::uint16_t& l : labels)
    if (l != kNoLabel) l = l < map.size() ? map[l] : kNoLabel;
  out.labels = std::move(labels);
  return out;
}

void merge_speckles(QuantizedImage& image, std::size_t width, std::size_t height,
                    std::uint32_t noise) {
  const std::size_t n = width * height;
  if (noise <= 1 || image.labels.size() != n) return;
  auto& labels = image.labels;
  std::vector<std::uint8_t> visited(n, 0);
  std::vector<std::size_t> stack, members;
  struct Tally {
    std::uint16_t label;
    std::uint64_t count;  // 64-bit: a huge region can border a label more than 2^32 times
  };
  std::vector<Tally> tally;
  for (std::size_t start = 0; start < n; ++start) {
    if (visited[start] || labels[start] == kNoLabel) continue;
    const std::uint16_t label = labels[start];
    stack.clear();
    members.clear();
    tally.clear();
    visited[start] = 1;
    stack.push_back(start);
    while (!stack.empty()) {
      std::size_t p = stack.back();
      stack.pop_back();
      if (members.size() < noise) members.push_back(p);
      const std::size_t x = p % width, y = p / width;
      auto look = [&](std::size_t q) {
        std::uint16_t l = labels[q];
        if (l == label) {
          if (!visited[q]) {
            visited[q] = 1;
            stack.push_back(q);
          }
        } else if (l != kNoLabel) {
          auto it = std::find_if(tally.begin(), tally.end(),
                                 [&](const Tally& t) { return t.label == l; });
          if (it == tally.end())
            tally.push_back({l, 1});
          else
            ++it->count;
        }
      };
      if (x > 0) look(p - 1);
      if (x + 1 < width) look(p + 1);
      if (y > 0) look(p - width);
      if (y + 1 < height) look(p + width);
    }
    if (members.size() >= noise || tally.empty()) continue;
    const Tally* best = &tally[0];
    for (const Tally& t : tally)
      if (t.count > best->count || (t.count == best->count && t.label < best->label)) best = &t;
    for (std::size_t p : members) labels[p] = best->label;
  }
}

}  // namespace svgtrace

// Area text layout. Two built-in strategies: a fast one for a plain rectangle (lines broken
// against one width, then stacked) and a slot one for shaped frames and frames with wrap
// exclusions (each line searches downwards for a horizontal slot wide enough). Widths are never
// added up: every fit test measures the whole stretch from the line start.
#include "text/editing/area_layout.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "text/editing/code_points.h"

namespace svgscene {

namespace {

struct HookSlots {
  AreaParagraphProvider provider;
  AreaHyphenator hyphenator;
  AreaMeasure measure;
};

// Made on first use, destroyed at exit.
HookSlots& hook_slots() {
  static HookSlots slots;
  return slots;
}

// A line that finds no slot within this many search steps counts as not fitting: a frame or an
// exclusion millions of lines tall must not stall the layout.
constexpr std::size_t kMaxSlotSearchSteps = 4096;
// And all lines of one layout together: lines that each search long (a leading of 0 or less
// under an exclusion, say) end as overflow too.
constexpr std::size_t kMaxSlotSearchStepsInAll = 262144;
// The frame-wide widest-slot scan samples at most this many bands.
constexpr int kWidestScanBands = 201;
// Outline edges one layout may visit; past it no further slot is found and the rest of the text
// overflows. Only outlines of tens of thousands of points in frames where lines never fit get
// near it.
constexpr std::size_t kMaxOutlineEdgeVisits = 40'000'000;

double round2(double v) { return std::round(v * 100.0) / 100.0; }

double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// The blanks that separate words: tab, vertical tab, form feed, carriage return, space.
bool is_blank(char c) { return c == 9 || c == 11 || c == 12 || c == 13 || c == 32; }

struct Word {
  std::size_t ws = 0;
  std::size_t we = 0;
};

struct Interval {
  double a = 0;
  double b = 0;
};

struct AreaLine {
  std::size_t para = 0;
  bool first = false;
  bool last = false;
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t visible_end = 0;
  std::size_t words = 0;
  double y = 0;
  double font_size = 0;
  double leading = 0;
  double left = 0;
  double right = 0;
  bool hyphenated = false;
};

class Layout {
 public:
  Layout(const std::string& text, const AreaFrame& frame, const AreaAttrs& attrs,
         const AreaMeasure& measure, const AreaStyleHooks* hooks)
      : text_(text), attrs_(attrs), measure_(measure) {
    if (hooks && hooks->advance && hooks->max_size) hooks_ = hooks;
    offset_ = hooks_ ? hooks_->offset : 0;
    font_ = attrs.font;
    font_.size = finite_or(font_.size, 16);
    base_leading_ = finite_or(attrs.leading, round2(font_.size * 1.2));
    hyphen_width_ = measure_(std::string("-"), font_);
    const double fx = finite_or(frame.x, 0);
    const double fy = finite_or(frame.y, 0);
    const double fw = finite_or(frame.w, 1);
    const double fh = finite_or(frame.h, 1);
    for (std::size_t i = 0; i < 4; ++i) insets_[i] = finite_or(attrs.insets[i], 0);
    content_w_ = fw - insets_[3] - insets_[1];
    content_h_ = fh - insets_[0] - insets_[2];
    if (!(content_w_ > 1)) content_w_ = 1;
    if (!(content_h_ > 1)) content_h_ = 1;
    x0_ = fx + insets_[3];
    y0_ = fy + insets_[0];
    limit_ = y0_ + content_h_ + 0.01;

    std::size_t start = 0;
    while (true) {
      const std::size_t lf = text_.find('\n', start);
      const std::size_t end = lf == std::string::npos ? text_.size() : lf;
      paras_.emplace_back(start, end);
      styles_.push_back(sane(resolve_area_para(attrs, paras_.size() - 1)));
      if (lf == std::string::npos) break;
      start = lf + 1;
    }
    for (const auto& poly : attrs.outline) {
      if (poly.size() < 3) continue;
      if (std::all_of(poly.begin(), poly.end(),
                      [](const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); })) {
        outline_.push_back(&poly);
      }
    }
    for (const AreaRect& r : attrs.exclusions) {
      if (std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h)) {
        exclusions_.push_back(r);
      }
    }
    result_.overflow_at = text_.size();
  }

  AreaReflow run() {
    // Attributes with outline polygons that all proved unusable still ask for the slot search.
    const bool slotted = !attrs_.outline.empty() || !attrs_.exclusions.empty();
    double ascent = 0;
    if (slotted) {
      lay_out_in_slots();
      ascent = 0.8 * font_.size;
    } else {
      break_lines();
      ascent = 0.8 * lines_.front().font_size;
      stack_lines(ascent);
    }
    if (placed_ == 0) {
      place_placeholder(ascent);
      return std::move(result_);
    }
    align_vertically(ascent);
    build_tspans();
    return std::move(result_);
  }

 private:
  // Paragraph numbers that are not finite count as 0 (a leading as 0 too: it then steps by the
  // least step).
  static AreaPara sane(AreaPara p) {
    for (double* v : {&p.indent_left, &p.indent_right, &p.indent_first, &p.space_before,
                      &p.space_after, &p.leading}) {
      *v = finite_or(*v, 0);
    }
    return p;
  }

  std::size_t next_cp(std::size_t p) const {
    return p + code_point_length(text_, p, Utf8Rule::cut_at_break);
  }

  double span(std::size_t a, std::size_t b) const {
    if (b <= a) return 0;
    if (hooks_) return hooks_->advance(a + offset_, b + offset_, font_);
    return measure_(text_.substr(a, b - a), font_);
  }

  std::vector<Word> words_of(std::size_t ps, std::size_t pe) const {
    std::vector<Word> words;
    std::size_t i = ps;
    while (i < pe) {
      while (i < pe && is_blank(text_[i])) ++i;
      if (i >= pe) break;
      const std::size_t ws = i;
      while (i < pe && !is_blank(text_[i])) ++i;
      words.push_back({ws, i});
    }
    return words;
  }

  // A letter for hyphenation: an ASCII letter or anything outside ASCII.
  bool is_letter_at(std::size_t p) const {
    const auto c = static_cast<unsigned char>(text_[p]);
    return c >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  }

  std::size_t find_hyphen_break(double available, std::size_t line_start, std::size_t ws,
                                std::size_t we) const {
    if (we <= ws || !(hyphen_width_ >= 0)) return 0;
    std::vector<std::size_t> cps;
    for (std::size_t p = ws; p < we; p = next_cp(p)) cps.push_back(p);
    const std::size_t n = cps.size();
    if (n <= 4) return 0;
    std::vector<std::size_t> allowed;
    const AreaHyphenator& hyphenator = hook_slots().hyphenator;
    if (hyphenator) {
      for (unsigned long o : hyphenator(text_.substr(ws, we - ws))) {
        if (o < we - ws) allowed.push_back(ws + o);
      }
      std::sort(allowed.begin(), allowed.end());
    }
    std::size_t best = 0;
    for (std::size_t i = 2; i + 3 <= n; ++i) {
      const std::size_t c = cps[i];
      if (span(line_start, c) + hyphen_width_ > available) break;
      if (!is_letter_at(cps[i - 1]) || !is_letter_at(c)) continue;
      if (hyphenator && !std::binary_search(allowed.begin(), allowed.end(), c)) continue;
      best = c;
    }
    return best;
  }

  // The end of a piece cut from `from`: at least one code point, then more while the piece alone
  // stays within `room`.
  std::size_t grow_piece(std::size_t from, std::size_t we, double room) const {
    std::size_t p = next_cp(from);
    while (p < we) {
      const std::size_t q = next_cp(p);
      if (!(span(from, q) <= room)) break;
      p = q;
    }
    return p;
  }

  // --- Fast strategy: all lines broken against one width per paragraph, then stacked.

  void break_lines() {
    for (std::size_t pi = 0; pi < paras_.size(); ++pi) {
      const auto [ps, pe] = paras_[pi];
      const AreaPara& para = styles_[pi];
      double available = content_w_ - para.indent_left - para.indent_right;
      if (!(available > 1)) available = 1;
      const std::vector<Word> words = words_of(ps, pe);
      auto push = [&](bool first, std::size_t start, std::size_t end, std::size_t visible,
                      std::size_t count, bool hyphenated) {
        AreaLine line;
        line.para = pi;
        line.first = first;
        line.start = start;
        line.end = end;
        line.visible_end = visible;
        line.words = count;
        line.hyphenated = hyphenated;
        lines_.push_back(line);
      };
      if (words.empty()) {
        push(true, ps, pe, pe, 0, false);
        continue;
      }
      std::size_t line_start = ps;
      bool first = true;
      std::size_t count = 0;
      std::size_t visible = ps;
      for (const Word& word : words) {
        std::size_t ws = word.ws;
        while (true) {
          const double indent = first ? para.indent_first : 0;
          const double room = available - indent;
          const double w = span(line_start, word.we);
          if (count == 0) {
            if (w <= room) {
              count = 1;
              visible = word.we;
              break;
            }
            const double room2 = std::max(available - std::max(indent, 0.0), 1.0);
            std::size_t piece = std::max(ws, line_start);
            while (true) {
              const std::size_t cut = grow_piece(piece, word.we, room2);
              if (cut >= word.we) break;
              push(first, line_start, cut, cut, 1, false);
              first = false;
              line_start = cut;
              piece = cut;
            }
            count = 1;
            visible = word.we;
            break;
          }
          if (w > room) {
            const std::size_t h =
                para.hyphenate != 0 ? find_hyphen_break(room, line_start, ws, word.we) : 0;
            push(first, line_start, h ? h : ws, h ? h : visible, count + (h ? 1 : 0), h != 0);
            line_start = h ? h : ws;
            if (h) ws = h;
            first = false;
            count = 0;
            continue;
          }
          ++count;
          visible = word.we;
          break;
        }
      }
      push(first, line_start, pe, visible, count, false);
    }
    for (std::size_t k = 0; k < lines_.size(); ++k) {
      lines_[k].last = k + 1 == lines_.size() || lines_[k + 1].para != lines_[k].para;
      AreaLine& line = lines_[k];
      double size = font_.size;
      if (hooks_) {
        const double s = hooks_->max_size(line.start + offset_, line.end + offset_, font_);
        if (s > 0) size = s;
      }
      line.font_size = size;
      const AreaPara& para = styles_[line.para];
      line.leading = para.auto_leading ? round2(size * 1.2) : para.leading;
    }
  }

  void stack_lines(double ascent) {
    double y = y0_ + ascent;
    for (std::size_t k = 0; k < lines_.size(); ++k) {
      AreaLine& line = lines_[k];
      if (k > 0) {
        y += line.leading;
        if (line.first) {
          y += styles_[lines_[k - 1].para].space_after + styles_[line.para].space_before;
        }
      }
      if (!(y <= limit_)) {
        result_.overflow_at = line.start;
        result_.overflow = true;
        break;
      }
      const AreaPara& para = styles_[line.para];
      line.y = y;
      line.left = x0_ + para.indent_left + (line.first ? para.indent_first : 0);
      line.right = x0_ + content_w_ - para.indent_right;
      ++placed_;
    }
  }

  // --- Slot strategy: each line searches downwards for a slot wide enough.

  void subtract_exclusions(double top, double bottom, std::vector<Interval>& intervals) const {
    for (const AreaRect& r : exclusions_) {
      if (intervals.empty()) return;
      if (!(r.w > 0 && r.h > 0) || !(r.y < bottom && top < r.y + r.h)) continue;
      std::vector<Interval> kept;
      for (const Interval& iv : intervals) {
        if (r.x + r.w <= iv.a || iv.b <= r.x) {
          kept.push_back(iv);
          continue;
        }
        if (iv.a < r.x) kept.push_back({iv.a, r.x});
        if (r.x + r.w < iv.b) kept.push_back({r.x + r.w, iv.b});
      }
      intervals = std::move(kept);
    }
  }

  // Inside intervals of the outline at height y (non-zero rule over all polygons together).
  std::vector<Interval> outline_intervals(double y) const {
    std::vector<std::pair<double, int>> crossings;
    for (const std::vector<Point>* poly : outline_) {
      const std::size_t n = poly->size();
      edge_visits_ += n;
      for (std::size_t i = 0; i < n; ++i) {
        const Point& a = (*poly)[i];
        const Point& b = (*poly)[(i + 1) % n];
        if (a.y == b.y) continue;
        int winding = 0;
        if (a.y <= y && y < b.y) {
          winding = 1;
        } else if (b.y <= y && y < a.y) {
          winding = -1;
        } else {
          continue;
        }
        crossings.emplace_back(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), winding);
      }
    }
    std::vector<Interval> out;
    if (crossings.size() < 2) return out;
    std::sort(crossings.begin(), crossings.end(),
              [](const auto& l, const auto& r) { return l.first < r.first; });
    int sum = 0;
    double open = 0;
    for (const auto& [x, winding] : crossings) {
      const int before = sum;
      sum += winding;
      if (before == 0 && sum != 0) {
        open = x;
      } else if (before != 0 && sum == 0 && x > open) {
        out.push_back({open, x});
      }
    }
    return out;
  }

  std::vector<Interval> line_slots(double top, double bottom, double left, double right) const {
    std::vector<Interval> set;
    if (outline_.empty()) {
      if (left < right) set.push_back({left, right});
      subtract_exclusions(top, bottom, set);
      return set;
    }
    const double lo = std::min(top - insets_[0], bottom + insets_[2]);
    const double hi = std::max(top - insets_[0], bottom + insets_[2]);
    std::vector<double> samples{lo, hi};
    for (const std::vector<Point>* poly : outline_) {
      for (const Point& p : *poly) {
        if (p.y > lo && p.y < hi) samples.push_back(p.y);
      }
    }
    bool first = true;
    for (double y : samples) {
      if (edge_visits_ > kMaxOutlineEdgeVisits) return {};
      std::vector<Interval> here = outline_intervals(y);
      if (first) {
        set = std::move(here);
        first = false;
      } else {
        std::vector<Interval> both;
        for (const Interval& s : set) {
          for (const Interval& h : here) {
            const double a = std::max(s.a, h.a);
            const double b = std::min(s.b, h.b);
            if (a < b) both.push_back({a, b});
          }
        }
        set = std::move(both);
      }
      if (set.empty()) break;
    }
    std::vector<Interval> fitted;
    for (const Interval& iv : set) {
      const double a = std::max(iv.a + insets_[3], left);
      const double b = std::min(iv.b - insets_[1], right);
      if (a < b) fitted.push_back({a, b});
    }
    subtract_exclusions(top, bottom, fitted);
    return fitted;
  }

  double widest_frame_slot() const {
    const double step = std::max(content_h_ / 200, 1.0);
    const double band = std::max(base_leading_, 1.0);
    double widest = 0;
    double y = y0_;
    for (int i = 0; i < kWidestScanBands && y <= y0_ + content_h_; ++i) {
      for (const Interval& iv : line_slots(y, y + band, x0_, x0_ + content_w_)) {
        widest = std::max(widest, iv.b - iv.a);
      }
      const double next = y + step;
      if (next == y) break;
      y = next;
    }
    return widest * 0.999;
  }

  void lay_out_in_slots() {
    const bool shaped = !attrs_.outline.empty();
    const double widest = shaped ? widest_frame_slot() : 0;
    const double min_width = std::max(font_.size, 1.0);
    const double auto_leading = round2(font_.size * 1.2);
    const double first_baseline = y0_ + 0.8 * font_.size;
    double previous_baseline = 0;
    std::size_t previous_para = 0;

    for (std::size_t pi = 0; pi < paras_.size(); ++pi) {
      const auto [ps, pe] = paras_[pi];
      const AreaPara& para = styles_[pi];
      const double leading = para.auto_leading ? auto_leading : para.leading;
      const double band_left = x0_ + para.indent_left;
      const double band_right = x0_ + content_w_ - para.indent_right;
      // A leading of 0 or less would never move the search: it steps by the least step.
      const double step = shaped ? std::max(0.25 * leading, 1.0) : (leading > 0 ? leading : 1.0);
      std::vector<Word> words = words_of(ps, pe);
      std::size_t wi = 0;
      std::size_t line_start = ps;
      bool first = true;
      while (true) {
        double baseline = first_baseline;
        if (placed_ > 0) {
          baseline = previous_baseline + leading;
          if (first) baseline += styles_[previous_para].space_after + para.space_before;
        }
        double required = min_width;
        if (shaped && wi < words.size()) {
          double w = span(line_start, words[wi].we) + (first ? para.indent_first : 0);
          if (!std::isfinite(w)) w = widest;
          required = std::max(std::min(w, widest), min_width);
        }
        Interval slot;
        bool found = false;
        for (std::size_t steps = 0;; ++steps) {
          if (!(baseline <= limit_)) break;
          const double top = baseline - 0.8 * font_.size;
          double best_width = -1;
          for (const Interval& iv : line_slots(top, top + leading, band_left, band_right)) {
            if (iv.b - iv.a > best_width) {
              best_width = iv.b - iv.a;
              slot = iv;
            }
          }
          if (best_width >= required) {
            found = true;
            break;
          }
          const double next = baseline + step;
          // A step that no longer moves the baseline (far from the origin) ends the search.
          if (next == baseline || steps + 1 >= kMaxSlotSearchSteps ||
              ++search_steps_ > kMaxSlotSearchStepsInAll) {
            break;
          }
          baseline = next;
        }
        if (!found) {
          result_.overflow_at = line_start;
          result_.overflow = true;
          return;
        }

        AreaLine line;
        line.para = pi;
        line.first = first;
        line.start = line_start;
        line.y = baseline;
        line.font_size = font_.size;
        line.leading = leading;
        line.left = slot.a + (first ? para.indent_first : 0);
        line.right = slot.b;
        const double available = std::max(line.right - line.left, 1.0);
        std::size_t count = 0;
        std::size_t visible = line_start;
        bool ended = false;
        while (wi < words.size()) {
          Word& word = words[wi];
          const double w = span(line_start, word.we);
          if (count == 0) {
            if (w <= available) {
              count = 1;
              visible = word.we;
              ++wi;
              continue;
            }
            const std::size_t from = std::max(word.ws, line_start);
            std::size_t p = next_cp(from);
            while (p < word.we) {
              const std::size_t q = next_cp(p);
              if (!(span(line_start, q) <= available)) break;
              p = q;
            }
            if (p >= word.we) {  // a measurer whose widths do not grow with the text
              count = 1;
              visible = word.we;
              ++wi;
              continue;
            }
            line.end = line.visible_end = p;
            line.words = 1;
            word.ws = p;
            ended = true;
            break;
          }
          if (w > available) {
            const std::size_t h = para.hyphenate != 0
                                      ? find_hyphen_break(available, line_start, word.ws, word.we)
                                      : 0;
            if (h) {
              line.end = line.visible_end = h;
              line.words = count + 1;
              line.hyphenated = true;
              word.ws = h;
            } else {
              line.end = word.ws;
              line.visible_end = visible;
              line.words = count;
            }
            ended = true;
            break;
          }
          ++count;
          visible = word.we;
          ++wi;
        }
        if (!ended) {
          line.last = true;
          line.end = pe;
          line.visible_end = words.empty() ? pe : visible;
          line.words = count;
        }
        lines_.push_back(line);
        ++placed_;
        previous_baseline = baseline;
        previous_para = pi;
        first = false;
        line_start = line.end;
        if (line.last) break;
      }
    }
  }

  // --- Shared finishing steps.

  void align_vertically(double ascent) {
    if (attrs_.valign == "top" || !attrs_.outline.empty()) return;
    const double last_baseline = lines_[placed_ - 1].y;
    const double slack = (y0_ + content_h_) - (last_baseline - ascent + base_leading_);
    if (!(slack > 0)) return;
    for (std::size_t k = 0; k < placed_; ++k) {
      double shift = 0;
      if (attrs_.valign == "center") {
        shift = slack / 2;
      } else if (attrs_.valign == "bottom") {
        shift = slack;
      } else if (attrs_.valign == "justify" && placed_ > 1) {
        shift = slack * static_cast<double>(k) / static_cast<double>(placed_ - 1);
      }
      lines_[k].y += shift;
    }
  }

  void build_tspans() {
    const double scale = font_.hscale > 0 ? font_.hscale : 1.0;
    const double base_word_spacing = area_word_spacing_px(font_);
    for (std::size_t k = 0; k < placed_; ++k) {
      const AreaLine& line = lines_[k];
      const std::string& align = styles_[line.para].align;
      AreaTspan t;
      const bool justified_row =
          align == "ja" || (!line.last && (align == "jl" || align == "jc" || align == "jr"));
      if (justified_row) {
        t.x = line.left;
        if (line.words >= 1 && line.visible_end > line.start) {
          const auto spaces = static_cast<double>(
              std::count(text_.begin() + static_cast<std::ptrdiff_t>(line.start),
                         text_.begin() + static_cast<std::ptrdiff_t>(line.visible_end), ' '));
          if (spaces > 0) {
            const double natural =
                span(line.start, line.visible_end) + (line.hyphenated ? hyphen_width_ : 0);
            const double slack = (line.right - line.left) - natural;
            if (slack > 0.01) {
              const double ws = slack / (spaces * scale) + base_word_spacing;
              if (ws > 0) {
                t.word_spacing = ws;
                t.justify_width = line.right - line.left;
              }
            }
          }
        }
      } else if (align == "c" || align == "jc") {
        t.x = (line.left + line.right) / 2;
        t.anchor = "middle";
      } else if (align == "r" || align == "jr") {
        t.x = line.right;
        t.anchor = "end";
      } else {
        t.x = line.left;
      }
      std::size_t shown_end = line.last ? line.end : line.visible_end;
      if (!t.anchor.empty()) shown_end = std::min(shown_end, line.visible_end);
      shown_end = std::max(shown_end, line.start);
      t.text = text_.substr(line.start, shown_end - line.start);
      if (line.hyphenated) t.text += "-";
      t.y = line.y - finite_or(attrs_.baseline, 0);
      t.start = line.start;
      t.end = line.end;
      t.font_size = line.font_size;
      t.line_height = line.leading;
      t.hyphenated = line.hyphenated;
      result_.tspans.push_back(std::move(t));
    }
  }

  void place_placeholder(double ascent) {
    AreaTspan t;
    t.x = x0_ + styles_.front().indent_left + styles_.front().indent_first;
    t.y = y0_ + ascent - finite_or(attrs_.baseline, 0);
    t.font_size = font_.size;
    t.line_height = base_leading_;
    result_.tspans.assign(1, std::move(t));
    result_.placeholder = true;
    result_.overflow = true;
    result_.overflow_at = 0;
  }

  const std::string& text_;
  const AreaAttrs& attrs_;
  const AreaMeasure& measure_;
  const AreaStyleHooks* hooks_ = nullptr;
  std::size_t offset_ = 0;
  AreaFont font_;
  double base_leading_ = 0;
  double hyphen_width_ = 0;
  std::array<double, 4> insets_{};
  double content_w_ = 1;
  double content_h_ = 1;
  double x0_ = 0;
  double y0_ = 0;
  double limit_ = 0;
  std::vector<std::pair<std::size_t, std::size_t>> paras_;
  std::vector<AreaPara> styles_;
  std::vector<const std::vector<Point>*> outline_;
  std::vector<AreaRect> exclusions_;
  std::vector<AreaLine> lines_;
  std::size_t placed_ = 0;
  mutable std::size_t edge_visits_ = 0;
  std::size_t search_steps_ = 0;
  AreaReflow result_;
};

}  // namespace

AreaReflow reflow_area_text(const std::string& text, const AreaFrame& frame, const AreaAttrs& attrs,
                            const AreaMeasure& measure, const AreaStyleHooks* hooks) {
  AreaReflow result;
  if (!measure) {
    // Nothing can be measured: nothing is laid out, and all of the text is left over.
    result.overflow = true;
    return result;
  }
  const AreaParagraphProvider& provider = hook_slots().provider;
  if (attrs.para_engine && attrs.outline.empty() && provider) {
    if (provider(text, frame, attrs, measure, hooks, &result)) return result;
    result = AreaReflow{};
  }
  return Layout(text, frame, attrs, measure, hooks).run();
}

AreaChainReflow reflow_thread_chain(const std::string& text, const std::vector<AreaFrame>& frames,
                                    const std::vector<AreaAttrs>& attrs, const AreaMeasure& measure,
                                    const AreaStyleHooks* hooks) {
  AreaChainReflow out;
  const std::size_t n = std::min(frames.size(), attrs.size());
  std::string remaining = text;
  for (std::size_t i = 0; i < n; ++i) {
    AreaReflow reflow =
        reflow_area_text(remaining, frames[i], attrs[i], measure, i == 0 ? hooks : nullptr);
    std::string rest = remaining.substr(std::min(reflow.overflow_at, remaining.size()));
    const bool overflow = reflow.overflow;
    out.frames.push_back({std::move(remaining), std::move(reflow)});
    if (i + 1 == n) out.overflow = overflow && !rest.empty();
    remaining = std::move(rest);
  }
  return out;
}

void set_area_paragraph_provider(AreaParagraphProvider provider) {
  AreaParagraphProvider& slot = hook_slots().provider;
  slot = nullptr;
  slot = std::move(provider);
}

bool area_paragraph_provider_installed() { return static_cast<bool>(hook_slots().provider); }

void set_area_hyphenator(AreaHyphenator hyphenator) {
  AreaHyphenator& slot = hook_slots().hyphenator;
  slot = nullptr;
  slot = std::move(hyphenator);
}

bool area_hyphenator_installed() { return static_cast<bool>(hook_slots().hyphenator); }

void set_area_text_measure(AreaMeasure measure) {
  AreaMeasure& slot = hook_slots().measure;
  slot = nullptr;
  slot = std::move(measure);
}

const AreaMeasure& area_text_measure() { return hook_slots().measure; }

}  // namespace svgscene

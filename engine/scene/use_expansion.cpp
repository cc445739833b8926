#include "scene/use_expansion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/node_builders.h"

namespace svgscene {

namespace {

bool is_named(const Node& n, std::string_view local) {
  return n.is_element() && localName(n.tag) == local;
}

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

void append_transform(std::string& list, const std::string& item) {
  if (!list.empty()) list += ' ';
  list += item;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The numbers of a viewBox text: white space and commas between them, stopping at the first
// text that is no number.
}  // namespace

std::vector<double> read_number_list(std::string_view text) {
  std::vector<double> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (is_space(text[i]) || text[i] == ',')) ++i;
    if (i >= text.size()) break;
    double v = 0;
    const std::size_t used = read_c_double(text.substr(i), v);
    if (used == 0) break;
    out.push_back(v);
    i += used;
  }
  return out;
}

namespace {

std::vector<std::string> split_space(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !is_space(text[j])) ++j;
    if (j > i) out.emplace_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

double align_factor(std::string_view part) {
  if (part == "Min") return 0;
  if (part == "Max") return 1;
  return 0.5;
}

// The translation and scale that a viewport of w by h gives a viewBox, appended to `list`.
void append_viewport(std::string& list, const Node& target, double w, double h, double vx,
                     double vy, double vw, double vh, UseNumberText number_text) {
  std::vector<std::string> tokens = split_space(target.attr("preserveAspectRatio"));
  std::size_t t = 0;
  if (t < tokens.size() && tokens[t] == "defer") ++t;
  double ax = 0.5, ay = 0.5;
  bool none = false;
  bool slice = false;
  if (t < tokens.size()) {
    const std::string& align = tokens[t];
    if (align == "none") {
      none = true;
    } else if (align.size() > 3) {
      const std::size_t p = align.find('Y');
      if (p != std::string::npos) {
        ax = align_factor(std::string_view(align).substr(1, p - 1));
        ay = align_factor(std::string_view(align).substr(p + 1));
      }
    }
    ++t;
    slice = t < tokens.size() && tokens[t] == "slice";
  }
  double sx = w / vw;
  double sy = h / vh;
  if (!none) {
    const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
    sx = sy = s;
  }
  const double tx = (w - vw * sx) * ax - vx * sx;
  const double ty = (h - vh * sy) * ay - vy * sy;
  if (tx != 0 || ty != 0) {
    append_transform(list, "translate(" + number_text(tx) + "," + number_text(ty) + ")");
  }
  if (sx != 1 || sy != 1) {
    append_transform(list, sx == sy ? "scale(" + number_text(sx) + ")"
                                    : "scale(" + number_text(sx) + "," + number_text(sy) + ")");
  }
}

}  // namespace

std::optional<Node> use_replacement(const Node& use, const UseTargetLookup& lookup,
                                    UseNumberText number) {
  const UseNumberText number_text = number;
  const std::string ref = trim_whitespace(use.href());
  if (ref.size() < 2 || ref[0] != '#') return std::nullopt;
  const Node* target = lookup ? lookup(std::string_view(ref).substr(1)) : nullptr;
  if (!target || !target->is_element() || target == &use) return std::nullopt;

  Node outer = make_element("g");
  for (const Attr& a : use.attrs) {
    const std::string_view local = localName(a.name);
    if (local == "x" || local == "y" || local == "href" || local == "width" || local == "height" ||
        local == "transform") {
      continue;
    }
    outer.attrs.push_back(make_attr(a.name, a.value));
  }
  std::string list = use.attr("transform");
  const double x = finite_or_zero(use.num("x", 0));
  const double y = finite_or_zero(use.num("y", 0));
  if (x != 0 || y != 0) {
    append_transform(list, "translate(" + number_text(x) + "," + number_text(y) + ")");
  }
  const std::string_view tlocal = localName(target->tag);
  if (tlocal == "svg" || tlocal == "symbol") {
    const double uw = use.num("width", 0);
    const double uh = use.num("height", 0);
    const double w = uw > 0 ? uw : target->num("width", 0);
    const double h = uh > 0 ? uh : target->num("height", 0);
    const std::vector<double> vb = read_number_list(target->attr("viewBox"));
    if (std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0 && vb.size() == 4 &&
        std::isfinite(vb[0]) && std::isfinite(vb[1]) && std::isfinite(vb[2]) &&
        std::isfinite(vb[3]) && vb[2] > 0 && vb[3] > 0) {
      append_viewport(list, *target, w, h, vb[0], vb[1], vb[2], vb[3], number);
    }
    Node inner = make_element("g");
    for (const Attr& a : target->attrs) {
      const std::string_view local = localName(a.name);
      if (local == "id" || local == "width" || local == "height" || local == "viewBox" ||
          local == "overflow" || local == "preserveAspectRatio") {
        continue;
      }
      inner.attrs.push_back(make_attr(a.name, a.value));
    }
    for (const Node& c : target->children) {
      if (!c.is_element() || is_named(c, "title") || is_named(c, "desc")) continue;
      inner.children.push_back(rebuilt_copy(c, CopyDrop::first_id));
    }
    if (inner.children.empty()) return std::nullopt;
    if (inner.attrs.empty()) {
      for (Node& c : inner.children) outer.children.push_back(std::move(c));
    } else {
      outer.children.push_back(std::move(inner));
    }
  } else {
    outer.children.push_back(rebuilt_copy(*target, CopyDrop::first_id));
  }
  if (!list.empty()) outer.attrs.push_back(make_attr("transform", list));
  return outer;
}

}  // namespace svgscene

#include "scene/use_bounds.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/path_data.h"
#include "scene/shapes.h"
#include "scene/transforms.h"

namespace svgscene {

namespace {

constexpr int kMaxUseDepth = 32;
constexpr int kMaxSubtreeDepth = 40;

// Nodes one top-level bounds call may visit. The depth limits alone still let a `use` that
// references its own ancestor twice branch exponentially (2^30 visits and more); legitimate
// content referenced by an instance stays far below this.
constexpr std::size_t kMaxBoundsVisits = 200000;

struct Budget {
  std::size_t left = kMaxBoundsVisits;
  // What each instance referenced showed, by `use` element and depth: a fan of uses that
  // reference the same content is measured once per call, not once per path through the fan
  // (4 uses of 4 uses of ... ten deep would be a million visits).
  std::map<std::pair<const Node*, int>, Rect> seen;
  // Spends one visit; false once the cap is reached.
  bool spend() {
    if (left == 0) return false;
    --left;
    return true;
  }
};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

bool is_symbol(const Node& n) {
  return n.kind == ElementKind::unknown && lower(localName(n.tag)) == "symbol";
}

// Four numbers, each after blanks, tabs, line feeds, carriage returns and commas.
bool read_view_box(std::string_view text, std::array<double, 4>& v) {
  std::size_t pos = 0;
  for (double& out : v) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' ||
                                 text[pos] == '\r' || text[pos] == ',')) {
      ++pos;
    }
    if (pos >= text.size()) return false;
    const std::size_t used = read_c_double(text.substr(pos), out);
    if (used == 0) return false;
    pos += used;
  }
  return true;
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  auto space = [](char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
  };
  while (pos < text.size()) {
    while (pos < text.size() && space(text[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && !space(text[pos])) ++pos;
    if (pos > start) words.push_back(text.substr(start, pos - start));
  }
  return words;
}

double align_part(std::string_view part) {
  if (part == "Min") return 0;
  if (part == "Max") return 1;
  return 0.5;
}

// The viewport mapping of "preserveAspectRatio" for a viewBox onto a w × h viewport.
Mat3 viewport_mapping(const std::array<double, 4>& vb, double w, double h,
                      std::string_view aspect) {
  const std::vector<std::string_view> words = split_words(aspect);
  std::size_t i = !words.empty() && words[0] == "defer" ? 1 : 0;
  double ax = 0.5;
  double ay = 0.5;
  bool uniform = true;
  bool slice = false;
  if (i < words.size()) {
    const std::string_view word = words[i];
    if (lower(word) == "none") {
      uniform = false;
    } else if (word.size() >= 4) {
      const std::size_t y = word.find('Y');
      if (y != std::string_view::npos) {
        ax = y > 0 ? align_part(word.substr(1, y - 1)) : 0.5;
        ay = align_part(word.substr(y + 1));
      }
    }
    ++i;
  }
  if (i < words.size() && lower(words[i]) == "slice") slice = true;
  double sx = w / vb[2];
  double sy = h / vb[3];
  if (uniform) sx = sy = slice ? std::max(sx, sy) : std::min(sx, sy);
  const double tx = (w - vb[2] * sx) * ax - vb[0] * sx;
  const double ty = (h - vb[3] * sy) * ay - vb[1] * sy;
  return Mat3{sx, 0, 0, sy, tx, ty};
}

void subtree_bounds(const Node& n, const Mat3& m, Rect& r, const IdMap& ids, int depth,
                    Budget& budget);

Rect use_bounds_at(const Node& u, const IdMap& ids, int depth, Budget& budget);

Rect measure_use(const Node& u, const IdMap& ids, int depth, Budget& budget) {
  Rect result;
  if (depth > kMaxUseDepth || !budget.spend()) return result;
  std::string ref = u.href();
  if (!ref.empty() && ref.front() == '#') ref.erase(0, 1);
  const auto it = ids.find(ref);
  if (it == ids.end() || !it->second) return result;
  const Node& target = *it->second;
  const Mat3 t{1, 0, 0, 1, u.num("x", 0), u.num("y", 0)};

  if (target.kind == ElementKind::svg || is_symbol(target)) {
    const double uw = u.num("width", 0);
    const double uh = u.num("height", 0);
    const double w = uw > 0 ? uw : target.num("width", 0);
    const double h = uh > 0 ? uh : target.num("height", 0);
    Mat3 v;
    std::array<double, 4> vb{};
    if (w > 0 && h > 0 && read_view_box(target.attr("viewBox"), vb) && vb[2] > 0 && vb[3] > 0) {
      v = viewport_mapping(vb, w, h, target.attr("preserveAspectRatio"));
    }
    const Mat3 m = t.mul(v);
    for (const Node& k : target.children) {
      if (!k.is_element()) continue;
      subtree_bounds(k, m.mul(local_transform(k)), result, ids, depth + 1, budget);
    }
    return result;
  }
  subtree_bounds(target, t.mul(local_transform(target)), result, ids, depth + 1, budget);
  return result;
}

Rect use_bounds_at(const Node& u, const IdMap& ids, int depth, Budget& budget) {
  const auto key = std::make_pair(&u, depth);
  if (const auto it = budget.seen.find(key); it != budget.seen.end()) return it->second;
  const Rect result = measure_use(u, ids, depth, budget);
  budget.seen.emplace(key, result);
  return result;
}

void subtree_bounds(const Node& n, const Mat3& m, Rect& r, const IdMap& ids, int depth,
                    Budget& budget) {
  if (depth > kMaxSubtreeDepth || is_non_rendering(n) || !budget.spend()) return;
  if (n.kind == ElementKind::image) {
    const double x = n.num("x", 0);
    const double y = n.num("y", 0);
    const double w = n.num("width", 0);
    const double h = n.num("height", 0);
    if (w > 0 && h > 0) r.unite(mapped_bounds(Rect{x, y, x + w, y + h}, m));
  } else if (n.kind == ElementKind::use) {
    const Rect b = use_bounds_at(n, ids, depth + 1, budget);
    if (!b.empty()) r.unite(mapped_bounds(b, m));
    return;
  } else {
    const PathData g = node_geometry(n);
    if (!g.segs.empty()) {
      const Rect b = g.bbox();
      if (!b.empty()) r.unite(mapped_bounds(b, m));
    }
  }
  for (const Node& k : n.children) {
    if (!k.is_element()) continue;
    subtree_bounds(k, m.mul(local_transform(k)), r, ids, depth + 1, budget);
  }
}

}  // namespace

bool is_non_rendering_name(std::string_view lower_local_name) {
  static constexpr std::string_view kNames[] = {
      "style",         "title",          "desc",        "metadata",
      "rdf",           "work",           "format",      "type",
      "namedview",     "perspective",    "guide",       "font-face",
      "font-face-src", "font-face-uri",  "svgtestcase", "testdescription",
      "passcriteria",  "operatorscript", "symbol",      "mask",
      "marker",        "script"};
  return std::find(std::begin(kNames), std::end(kNames), lower_local_name) != std::end(kNames);
}

bool is_non_rendering_kind(ElementKind kind) {
  switch (kind) {
    case ElementKind::defs:
    case ElementKind::linearGradient:
    case ElementKind::radialGradient:
    case ElementKind::stop:
    case ElementKind::pattern:
    case ElementKind::clipPath:
    case ElementKind::filter:
    case ElementKind::fe:
      return true;
    default:
      return false;
  }
}

bool is_non_rendering(const Node& element) {
  if (is_non_rendering_kind(element.kind)) return true;
  if (element.kind != ElementKind::unknown) return false;
  if (!element.is_element()) return false;
  return is_non_rendering_name(lower(localName(element.tag)));
}

IdMap id_map_of(const Node& top) {
  IdMap ids;
  std::vector<const Node*> stack{&top};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      if (const Attr* id = n->find("id"); id != nullptr && !id->value.empty())
        ids.emplace(id->value, n);
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return ids;
}

Rect use_bounds(const Node& use, const IdMap& ids, int depth) {
  Budget budget;
  // A negative start would only lengthen the recursion; the limits count from 0.
  return use_bounds_at(use, ids, std::max(depth, 0), budget);
}

void add_subtree_bounds(const Node& node, const Mat3& m, Rect& r, const IdMap& ids, int depth) {
  Budget budget;
  subtree_bounds(node, m, r, ids, std::max(depth, 0), budget);
}

}  // namespace svgscene

#include "document/appearance/paint_summary.h"

#include <algorithm>
#include <cctype>
#include <deque>

#include "scene/scene.h"
#include "text/editing/char_styles.h"

namespace svgscene {

namespace {

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool is_skipped_container(std::string_view local) {
  return one_of(local, {"defs", "symbol", "mask", "marker", "pattern", "clipPath"});
}

bool is_paintable_shape(std::string_view local) {
  return one_of(local,
                {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon", "text"});
}

bool is_paint_container(std::string_view local) {
  return one_of(local, {"g", "a", "symbol", "svg"});
}

// What a selected element adds through collect_paints (groups, links, uses and shapes).
bool collects(std::string_view local) {
  return local == "g" || local == "a" || local == "use" || is_paintable_shape(local);
}

std::string comparison_form(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isspace(u)) continue;
    out += static_cast<char>(std::tolower(u));
  }
  return out;
}

std::string trim_paint(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::size_t utf16_length(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u & 0xC0) != 0x80) ++n;
    if (u >= 0xF0) ++n;  // a supplementary character is two UTF-16 units
  }
  return n;
}

// The walk of one summary: the folds, the id lookups and the visit budget that bounds it.
struct Collector {
  IdLookup& ids;
  PaintFold& fill;
  PaintFold& stroke;
  std::size_t visits = 0;
  // Inherited paints are kept here for the pending children that refer to them by index.
  std::deque<std::string> paints;

  bool done() const { return (fill.mixed && stroke.mixed) || visits >= kPaintSummaryVisitCap; }

  void add_shape(const Node& element, const std::string& f, const std::string& s) {
    std::string fill_value = f.empty() ? std::string("#000000") : f;
    if (localName(element.tag) == "text") {
      const auto report = text_fill_style_report(element);
      if (const auto it = report.find("fill"); it != report.end()) {
        if (it->second == kMixedMarker) {
          fill.mixed = true;
        } else if (!it->second.empty() && it->second != element.attr("fill")) {
          fill_value = it->second;
        }
      }
    }
    fill.add(fill_value);
    stroke.add(s.empty() ? std::string("none") : s);
  }

  // What the element paints, with the inherited paints given; depth counts `use` hops.
  void collect(const Node& start, std::string inherited_fill, std::string inherited_stroke) {
    struct Item {
      const Node* node;
      std::size_t fill;    // index into `paints`
      std::size_t stroke;  // index into `paints`
      int depth;
    };
    paints.push_back(std::move(inherited_fill));
    paints.push_back(std::move(inherited_stroke));
    std::vector<Item> stack{{&start, paints.size() - 2, paints.size() - 1, 0}};
    while (!stack.empty()) {
      const Item item = stack.back();
      stack.pop_back();
      const Node& e = *item.node;
      if (!e.is_element() || done()) continue;
      ++visits;
      std::string f = paint_value(e, "fill");
      if (f.empty()) f = paints[item.fill];
      std::string s = paint_value(e, "stroke");
      if (s.empty()) s = paints[item.stroke];
      const std::string_view local = localName(e.tag);
      if (is_paint_container(local)) {
        paints.push_back(std::move(f));
        paints.push_back(std::move(s));
        const std::size_t fi = paints.size() - 2;
        for (auto it = e.children.rbegin(); it != e.children.rend(); ++it)
          if (it->is_element()) stack.push_back({&*it, fi, fi + 1, item.depth});
      } else if (local == "use") {
        if (item.depth > 4) continue;
        const std::string ref = e.href();
        std::string_view href = ref;
        while (!href.empty() &&
               (href[0] == ' ' || href[0] == '\t' || href[0] == '\r' || href[0] == '\n'))
          href.remove_prefix(1);
        if (href.size() < 2 || href[0] != '#') continue;
        const Node* target = ids.find(href.substr(1));
        if (!target) continue;
        paints.push_back(std::move(f));
        paints.push_back(std::move(s));
        stack.push_back({target, paints.size() - 2, paints.size() - 1, item.depth + 1});
      } else if (is_paintable_shape(local)) {
        add_shape(e, f, s);
      }
    }
  }

  // An element that paints no content: its own paints, without inheritance or defaults.
  void add_own(const Node& e) {
    if (std::string f = paint_value(e, "fill"); !f.empty()) fill.add(f);
    if (std::string s = paint_value(e, "stroke"); !s.empty()) stroke.add(s);
  }
};

}  // namespace

void PaintFold::add(std::string_view text) {
  if (mixed) return;
  if (has_value) {
    // Compared with the key as the comparison form is made, without building it.
    std::size_t at = 0;
    for (char c : text) {
      const auto u = static_cast<unsigned char>(c);
      if (std::isspace(u)) continue;
      if (at == key.size() || key[at] != static_cast<char>(std::tolower(u))) {
        mixed = true;
        return;
      }
      ++at;
    }
    mixed = at != key.size();
    return;
  }
  std::string k = comparison_form(text);
  value = std::string(text);
  key = std::move(k);
  has_value = true;
}

std::string paint_value(const Node& element, std::string_view name) {
  std::string v = panel_style_property(element, name);
  if (v.empty()) v = element.attr(name);
  v = trim_paint(v);
  if (v == "inherit") v.clear();
  return v;
}

namespace {

// The paints the last node of `chain` inherits from the nodes above it and from `top`, the node
// the chain hangs from; false when an ancestor is a skipped container.
bool chain_paints(const Node& top, const std::vector<const Node*>& chain, std::string& fill,
                  std::string& stroke) {
  if (chain.empty()) return false;
  // The element itself may be a skipped container; none of its ancestors may be one.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i)
    if (is_skipped_container(localName(chain[i]->tag))) return false;
  for (std::size_t i = chain.size() - 1; i-- > 0;) {
    if (fill.empty()) fill = paint_value(*chain[i], "fill");
    if (stroke.empty()) stroke = paint_value(*chain[i], "stroke");
  }
  if (top.is_element()) {
    if (fill.empty()) fill = paint_value(top, "fill");
    if (stroke.empty()) stroke = paint_value(top, "stroke");
  }
  return true;
}

}  // namespace

bool inherited_paints(const Node& node, std::uint64_t nid, std::string& fill, std::string& stroke) {
  std::vector<const Node*> chain;
  if (!find_chain_indexed(node, nid, chain)) return false;
  return chain_paints(node, chain, fill, stroke);
}

void selection_painted(IdLookup& ids, const Node& root, const std::vector<const Node*>& elements,
                       PaintFold& fill, PaintFold& stroke, const std::vector<const Node*>* chain) {
  Collector c{ids, fill, stroke, 0, {}};
  if (elements.size() == 1) {
    const Node& e = *elements.front();
    if (collects(localName(e.tag))) {
      std::string f;
      std::string s;
      if (chain && !chain->empty() && chain->back() == &e) {
        chain_paints(root, *chain, f, s);
      } else {
        inherited_paints(root, e.nid, f, s);
      }
      c.collect(e, std::move(f), std::move(s));
    } else {
      c.add_own(e);
    }
    return;
  }

  std::vector<std::uint64_t> selected;
  selected.reserve(elements.size());
  for (const Node* e : elements) selected.push_back(e->nid);
  std::sort(selected.begin(), selected.end());

  // Document order; each pending child carries the paints its parent hands down.
  struct Item {
    const Node* node;
    std::size_t fill;
    std::size_t stroke;
  };
  c.paints.push_back({});
  std::vector<Item> stack;
  for (auto it = root.children.rbegin(); it != root.children.rend(); ++it)
    if (it->is_element()) stack.push_back({&*it, 0, 0});
  while (!stack.empty() && !c.done()) {
    const Item item = stack.back();
    stack.pop_back();
    const Node& e = *item.node;
    const std::string_view local = localName(e.tag);
    if (!std::binary_search(selected.begin(), selected.end(), e.nid)) {
      if (is_skipped_container(local)) continue;
      std::size_t fi = item.fill;
      std::size_t si = item.stroke;
      if (std::string f = paint_value(e, "fill"); !f.empty()) {
        c.paints.push_back(std::move(f));
        fi = c.paints.size() - 1;
      }
      if (std::string s = paint_value(e, "stroke"); !s.empty()) {
        c.paints.push_back(std::move(s));
        si = c.paints.size() - 1;
      }
      for (auto it = e.children.rbegin(); it != e.children.rend(); ++it)
        if (it->is_element()) stack.push_back({&*it, fi, si});
      continue;
    }
    if (collects(local)) {
      c.collect(e, c.paints[item.fill], c.paints[item.stroke]);
    } else {
      c.add_own(e);
    }
  }
}

void selection_painted(const Node& root, const std::vector<const Node*>& elements, PaintFold& fill,
                       PaintFold& stroke) {
  IdLookup ids(root);
  selection_painted(ids, root, elements, fill, stroke);
}

std::map<std::string, std::string> text_fill_style_report(const Node& element) {
  std::map<std::string, std::string> report;
  if (!element.is_element()) return report;
  const std::string base = element.attr("fill");
  std::vector<std::string> fills;  // the fill of each stretch of characters, in order

  // Every character's fill comes from its nearest span with an own fill, else the element's.
  struct Item {
    const Node* node;
    std::string fill;
  };
  std::size_t units = 0;
  std::vector<Item> stack;
  for (auto it = element.children.rbegin(); it != element.children.rend(); ++it)
    stack.push_back({&*it, base});
  while (!stack.empty()) {
    Item item = std::move(stack.back());
    stack.pop_back();
    const Node& n = *item.node;
    if (n.type == NodeType::Text) {
      if (!n.text.empty()) {
        units += utf16_length(n.text);
        fills.push_back(item.fill);
      }
      continue;
    }
    if (!n.is_element()) continue;
    std::string own = paint_value(n, "fill");
    const std::string& f = own.empty() ? item.fill : own;
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) stack.push_back({&*it, f});
  }
  if (fills.empty()) return report;

  // Stored runs, when present, are what the editor shows.
  if (const std::string stored = element.attr("data-fnwa-charstyles"); !stored.empty()) {
    const std::vector<CharStyleRun> runs = parse_char_style_runs(stored);
    if (!runs.empty()) {
      fills.clear();
      std::vector<std::pair<std::size_t, std::size_t>> spans;
      for (const CharStyleRun& r : runs) {
        if (r.s >= units) continue;
        const auto it = r.st.find("fill");
        fills.push_back(it != r.st.end() && !it->second.empty() ? it->second : base);
        spans.emplace_back(r.s, std::min(r.e, units));
      }
      std::sort(spans.begin(), spans.end());
      std::size_t covered = 0;
      for (const auto& [s, e] : spans) {
        if (s > covered) fills.push_back(base);
        covered = std::max(covered, e);
      }
      if (covered < units) fills.push_back(base);
      if (fills.empty()) fills.push_back(base);
    }
  }
  std::string& entry = report["fill"];
  entry = fills.front();
  for (const std::string& f : fills) {
    if (f != entry) {
      entry = kMixedMarker;
      break;
    }
  }
  return report;
}

bool text_fill_mixed(const Node& element) {
  if (localName(element.tag) != "text") return false;
  const auto report = text_fill_style_report(element);
  const auto it = report.find("fill");
  return it != report.end() && it->second == kMixedMarker;
}

}  // namespace svgscene

#include "scene/node.h"

#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <unordered_map>
#include <utility>

namespace svgscene {

// ---------------------------------------------------------------------------------------------
// Copy, move and destruction walk with explicit stacks so that 100,000 nested groups do not
// overflow the call stack.

namespace {

void copy_children_iteratively(Node& dst, const Node& src) {
  struct Job {
    Node* dst;
    const Node* src;
  };
  std::vector<Job> stack;
  stack.push_back({&dst, &src});
  while (!stack.empty()) {
    Job job = stack.back();
    stack.pop_back();
    job.dst->children.reserve(job.src->children.size());
    for (const Node& child : job.src->children) {
      Node& copy = job.dst->children.emplace_back();
      copy.type = child.type;
      copy.text = child.text;
      copy.kind = child.kind;
      copy.tag = child.tag;
      copy.raw_end = child.raw_end;
      copy.self_closing = child.self_closing;
      copy.attrs = child.attrs;
      copy.start_tail = child.start_tail;
      copy.nid = child.nid;
    }
    // The children vector is complete and never grows again, so the pointers stay valid.
    for (std::size_t i = 0; i < job.src->children.size(); ++i) {
      if (!job.src->children[i].children.empty()) {
        stack.push_back({&job.dst->children[i], &job.src->children[i]});
      }
    }
  }
}

void copy_fields(Node& dst, const Node& src) {
  dst.type = src.type;
  dst.text = src.text;
  dst.kind = src.kind;
  dst.tag = src.tag;
  dst.raw_end = src.raw_end;
  dst.self_closing = src.self_closing;
  dst.attrs = src.attrs;
  dst.start_tail = src.start_tail;
  dst.nid = src.nid;
}

// Moves every descendant's children out into a flat list before they are destroyed, so each
// destructor that runs sees a node without children.
void dismantle(std::vector<Node>& children) {
  std::vector<Node> pending = std::move(children);
  children.clear();
  while (!pending.empty()) {
    Node last = std::move(pending.back());
    pending.pop_back();
    for (Node& c : last.children) pending.push_back(std::move(c));
    last.children.clear();
  }
}

}  // namespace

Node::Node(const Node& other) {
  copy_fields(*this, other);
  copy_children_iteratively(*this, other);
}

Node& Node::operator=(const Node& other) {
  if (this == &other) return *this;
  Node copy(other);
  *this = std::move(copy);
  return *this;
}

Node& Node::operator=(Node&& other) noexcept {
  if (this == &other) return *this;
  // `other` may live inside this node's subtree: keep the old children alive until it is read.
  std::vector<Node> old = std::move(children);
  type = other.type;
  text = std::move(other.text);
  kind = other.kind;
  tag = std::move(other.tag);
  raw_end = std::move(other.raw_end);
  self_closing = other.self_closing;
  attrs = std::move(other.attrs);
  start_tail = std::move(other.start_tail);
  nid = other.nid;
  children = std::move(other.children);
  dismantle(old);
  return *this;
}

// Ordinary trees are destroyed by plain recursion, which is fastest; below this depth the rest
// of a subtree is flattened iteratively instead. The counter is per thread: each thread
// destroys its own trees.
namespace {
constexpr int kRecursiveDestroyDepth = 256;
thread_local int destroy_depth = 0;
}  // namespace

Node::~Node() {
  if (children.empty()) return;
  if (destroy_depth >= kRecursiveDestroyDepth) {
    dismantle(children);
    return;
  }
  ++destroy_depth;
  children.clear();
  --destroy_depth;
}

// ---------------------------------------------------------------------------------------------
// Attribute lookup

namespace {

// The part of `name` after its last ':' equals `query`: `name` ends with `query`, right after a
// ':' or at its start, and `query` holds no ':' (a local name never does). Compared from the end
// so that the many lookups of every reader cost one comparison per attribute.
bool local_name_equals(std::string_view name, std::string_view query) {
  if (name.size() < query.size()) return false;
  const std::size_t lead = name.size() - query.size();
  if (lead != 0 && name[lead - 1] != ':') return false;
  if (name.substr(lead) != query) return false;
  return query.find(':') == std::string_view::npos;
}

}  // namespace

const Attr* Node::find(std::string_view name) const {
  for (const Attr& a : attrs) {
    if (local_name_equals(a.name, name)) return &a;
  }
  return nullptr;
}

Attr* Node::find(std::string_view name) {
  return const_cast<Attr*>(static_cast<const Node&>(*this).find(name));
}

std::optional<std::string> Node::attr_opt(std::string_view name) const {
  if (const Attr* a = find(name)) return a->value;
  return std::nullopt;
}

std::string Node::attr(std::string_view name) const {
  const Attr* a = find(name);
  return a ? a->value : std::string();
}

std::string Node::href() const { return attr("href"); }

double Node::num(std::string_view name, double fallback) const {
  const Attr* a = find(name);
  if (!a || a->value.empty()) return fallback;
  double v = 0;
  return read_c_double(a->value, v) ? v : fallback;
}

std::size_t read_c_double(std::string_view s, double& out) {
  // strtod needs a terminated string and follows the process locale; strtod_l with a C locale
  // created once gives its exact grammar (inf, nan, hex) in every locale.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  char small[64];
  std::string large;
  const char* text;
  if (s.size() < sizeof small) {
    s.copy(small, s.size());
    small[s.size()] = '\0';
    text = small;
  } else {
    large.assign(s);
    text = large.c_str();
  }
  char* end = nullptr;
  double v = strtod_l(text, &end, c_locale);
  std::size_t used = static_cast<std::size_t>(end - text);
  if (used == 0) return 0;
  out = v;
  return used;
}

// ---------------------------------------------------------------------------------------------
// Element kinds

namespace {

constexpr std::string_view kKindNames[] = {
    "svg",      "g",        "path",           "rect",           "circle",    "ellipse",
    "line",     "polyline", "polygon",        "text",           "tspan",     "image",
    "use",      "defs",     "linearGradient", "radialGradient", "stop",      "pattern",
    "clipPath", "filter",   "meshgradient",   "meshrow",        "meshpatch", "fe*",
    "unknown"};

const std::unordered_map<std::string_view, ElementKind>& kind_table() {
  // Built once on first use (thread-safe static initialisation), read-only afterwards.
  static const std::unordered_map<std::string_view, ElementKind> table = [] {
    std::unordered_map<std::string_view, ElementKind> t;
    for (int i = 0; i <= static_cast<int>(ElementKind::meshpatch); ++i) {
      t.emplace(kKindNames[i], static_cast<ElementKind>(i));
    }
    return t;
  }();
  return table;
}

}  // namespace

ElementKind classify(std::string_view tag) {
  std::string_view local = localName(tag);
  const auto& table = kind_table();
  if (auto it = table.find(local); it != table.end()) return it->second;
  if (local.size() >= 3 && local[0] == 'f' && local[1] == 'e' && local[2] >= 'A' &&
      local[2] <= 'Z') {
    return ElementKind::fe;
  }
  return ElementKind::unknown;
}

std::string_view kindName(ElementKind kind) {
  auto i = static_cast<std::int32_t>(kind);
  if (i < 0 || i > static_cast<std::int32_t>(ElementKind::fe)) return "unknown";
  return kKindNames[i];
}

std::string_view localName(std::string_view qualified) {
  std::size_t colon = qualified.rfind(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// ---------------------------------------------------------------------------------------------
// Tree utilities (explicit stacks: no recursion on document depth)

std::size_t countKind(const Node& node, ElementKind kind) {
  std::size_t count = 0;
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->type == NodeType::Element && n->kind == kind) ++count;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return count;
}

double node_x(const Node& node, double fallback) { return node.num("x", fallback); }
double node_y(const Node& node, double fallback) { return node.num("y", fallback); }
double node_width(const Node& node, double fallback) { return node.num("width", fallback); }
double node_height(const Node& node, double fallback) { return node.num("height", fallback); }

void clear_nids(Node& node) {
  std::vector<Node*> stack{&node};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->nid = 0;
    for (Node& c : n->children) stack.push_back(&c);
  }
}

void collect_descendant_nids(const Node& node, std::vector<std::uint64_t>& out) {
  std::vector<const Node*> stack;
  for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    out.push_back(n->nid);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

const Node* locate_in_parent(const Node& node, std::uint64_t nid, std::size_t& index) {
  // Pre-order: each child is compared before the search descends into it.
  struct Frame {
    const Node* parent;
    std::size_t next;
  };
  std::vector<Frame> stack{{&node, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.parent->children.size()) {
      stack.pop_back();
      continue;
    }
    std::size_t i = f.next++;
    const Node& child = f.parent->children[i];
    if (child.nid == nid) {
      index = i;
      return f.parent;
    }
    if (!child.children.empty()) stack.push_back({&child, 0});
  }
  return nullptr;
}

bool find_parent_and_index(const Node& node, std::uint64_t nid, std::uint64_t& parent_nid,
                           std::size_t& index) {
  const Node* parent = locate_in_parent(node, nid, index);
  if (!parent) return false;
  parent_nid = parent->nid;
  return true;
}

std::string trim_ascii_space(std::string_view s) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string trim_whitespace(std::string_view s) {
  auto is_space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  std::size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string lowercase_copy(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string lower_trimmed(std::string_view s) {
  return lowercase_copy(trim_whitespace(s));
}

}  // namespace svgscene

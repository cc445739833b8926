// The document tree: nodes that keep the source form of everything the reader met, so that
// an unedited document writes back byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

enum class NodeType : std::int32_t {
  Root = 0,
  Element = 1,
  Text = 2,
  Comment = 3,
  CData = 4,
  ProcessingInstruction = 5,
  Declaration = 6,
  StrayEndTag = 7,
};

enum class ElementKind : std::int32_t {
  svg = 0,
  g,
  path,
  rect,
  circle,
  ellipse,
  line,
  polyline,
  polygon,
  text,
  tspan,
  image,
  use,
  defs,
  linearGradient,
  radialGradient,
  stop,
  pattern,
  clipPath,
  filter,
  meshgradient,
  meshrow,
  meshpatch,
  fe,       // any filter primitive: "fe" followed by an upper-case letter
  unknown,  // everything else, and every node that is not an element
};

struct Attr {
  std::string lead;        // white space before the name, as read
  std::string name;        // as written, prefix included
  bool has_value = false;  // false for a bare name
  char quote = '"';        // '"' or '\'', 0 when the value was unquoted
  std::string value;       // the five predefined entities decoded
  // Exact source text, lead included, kept only where writing the parts would not give it back
  // (references, '<' in a value, blanks around '='); empty when the parts write the source, and
  // when made by code.
  std::string raw;
  bool rebuild = false;  // true once code made or changed it: written from its parts

  // The attribute's text inside a start tag, leading white space included.
  std::string emit() const;
};

struct Node {
  NodeType type = NodeType::Element;
  std::string text;  // the markup of non-element nodes, exactly as read
  ElementKind kind = ElementKind::unknown;
  std::string tag;
  std::string raw_end;
  bool self_closing = false;
  std::vector<Attr> attrs;
  std::string start_tail;
  std::uint64_t nid = 0;  // 0: no id yet
  std::vector<Node> children;

  Node() = default;
  Node(const Node&);
  Node(Node&&) noexcept = default;
  Node& operator=(const Node&);
  Node& operator=(Node&&) noexcept;
  // Tears deep subtrees down without recursion.
  ~Node();

  // Attribute lookup by local name: the query is compared with the part of each attribute name
  // after its last ':'; a query that itself holds a ':' finds nothing.
  const Attr* find(std::string_view name) const;
  Attr* find(std::string_view name);
  std::optional<std::string> attr_opt(std::string_view name) const;
  std::string attr(std::string_view name) const;
  std::string href() const;
  // The longest numeric prefix of the value, read like strtod in the C locale; the default when
  // the attribute is missing, empty, or holds no number.
  double num(std::string_view name, double fallback) const;

  bool is_element() const { return type == NodeType::Element; }
};

ElementKind classify(std::string_view tag);
std::string_view kindName(ElementKind kind);
std::string_view localName(std::string_view qualified);

// Element nodes of `kind` in the subtree, the node itself included.
std::size_t countKind(const Node& node, ElementKind kind);

double node_x(const Node& node, double fallback);
double node_y(const Node& node, double fallback);
double node_width(const Node& node, double fallback);
double node_height(const Node& node, double fallback);

void clear_nids(Node& node);
// Appends the nid of every node below `node` (not `node` itself) in pre-order.
void collect_descendant_nids(const Node& node, std::vector<std::uint64_t>& out);
// Depth-first pre-order search below `node`: the parent of the node carrying `nid`, with the
// child's index stored in `index`; null when absent.
const Node* locate_in_parent(const Node& node, std::uint64_t nid, std::size_t& index);
// Searches below `node` for `nid`; on a match stores the parent's nid and the child's index.
bool find_parent_and_index(const Node& node, std::uint64_t nid, std::uint64_t& parent_nid,
                           std::size_t& index);

std::string trim_ascii_space(std::string_view s);  // blank, tab, LF, CR
std::string trim_whitespace(std::string_view s);   // also vertical tab and form feed
// trim_whitespace, then ASCII lower case: how editor values and keywords compare (trim_lower in
// style_decl.h leaves vertical tabs and form feeds in place).
std::string lower_trimmed(std::string_view s);
// Every character passed through tolower in the C locale (ASCII only; other bytes unchanged).
std::string lowercase_copy(std::string s);

// 0..15 for a hex digit of either case, -1 for anything else.
int hex_digit_value(char c);

// Reads a double like strtod in the C locale, whatever the process locale: leading white space
// skipped, longest numeric prefix (exponent, inf, nan and hex included). Returns the number of
// characters consumed, 0 when nothing could be read.
std::size_t read_c_double(std::string_view s, double& out);

}  // namespace svgscene

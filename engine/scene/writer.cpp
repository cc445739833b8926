#include "scene/writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace svgscene {

namespace {

// Length of the reference that starts at `at` when the reader would have kept it as written:
// "&#digits;", "&#xhex;" or "&name;" other than the five predefined entities, which the reader
// decodes. 0 for anything else.
std::size_t kept_reference_length(const std::string& v, std::size_t at) {
  std::size_t i = at + 1;
  auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  auto is_hex = [&](char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  if (i < v.size() && v[i] == '#') {
    ++i;
    bool hex = i < v.size() && (v[i] == 'x' || v[i] == 'X');
    if (hex) ++i;
    std::size_t digits = i;
    while (i < v.size() && (hex ? is_hex(v[i]) : is_digit(v[i]))) ++i;
    if (i == digits || i >= v.size() || v[i] != ';') return 0;
    return i + 1 - at;
  }
  std::size_t name = i;
  while (i < v.size() && (is_alpha(v[i]) || (i > name && (is_digit(v[i]) || v[i] == '.' ||
                                                          v[i] == '-' || v[i] == '_'))))
    ++i;
  if (i == name || i >= v.size() || v[i] != ';') return 0;
  std::string_view entity(v.data() + name, i - name);
  if (entity == "lt" || entity == "gt" || entity == "amp" || entity == "quot" || entity == "apos")
    return 0;
  return i + 1 - at;
}

void emit_attr(const Attr& a, std::string& out) {
  if (!a.rebuild && !a.raw.empty()) {
    out += a.raw;
    return;
  }
  out += a.lead;
  out += a.name;
  if (!a.has_value) return;
  const char quote = a.quote;
  const std::string& value = a.value;
  const char q = quote == 0 ? '"' : quote;
  out += '=';
  out += q;
  if (!a.rebuild) {
    // Read with nothing to escape (otherwise its source would have been kept).
    out += value;
    out += q;
    return;
  }
  // Runs without a character to escape are appended whole: values hold long path data.
  std::size_t run = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '&' && c != '<' && c != '"' && c != '\'') continue;
    out.append(value, run, i - run);
    run = i + 1;
    switch (c) {
      case '&':
        // The reader keeps character references and other named entities as written in the
        // value; writing them back as written keeps an edited value meaning what it read.
        out += kept_reference_length(value, i) ? "&" : "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '"':
        out += q == '"' ? "&quot;" : "\"";
        break;
      default:
        out += q == '\'' ? "&apos;" : "'";
    }
  }
  out.append(value, run, std::string::npos);
  out += q;
}

void write_start(const Node& n, std::string& out) {
  out += '<';
  out += n.tag;
  for (std::size_t i = 0; i < n.attrs.size(); ++i) {
    bool repeated = false;
    for (std::size_t j = 0; j < i; ++j) {
      if (n.attrs[j].name == n.attrs[i].name) {
        repeated = true;
        break;
      }
    }
    if (!repeated) emit_attr(n.attrs[i], out);
  }
  if (n.self_closing && !n.children.empty()) {
    // An element read as "<g/>" that code later gave children: written as an open tag with an
    // end tag, since children after "/>" would land outside it.
    std::string_view tail = n.start_tail;
    std::size_t slash = tail.rfind('/');
    out += slash == std::string_view::npos ? tail : tail.substr(0, slash);
    if (slash != std::string_view::npos) out += tail.substr(slash + 1);
    return;
  }
  out += n.start_tail;
}

void write_end(const Node& n, std::string& out) {
  if (n.self_closing && !n.children.empty() && n.raw_end.empty()) {
    out += "</";
    out += n.tag;
    out += '>';
    return;
  }
  out += n.raw_end;
}

// Depth first with an explicit stack: the end tag of an element is written once its last child
// is done, so deep documents cannot overflow the call stack.
void write_tree(const Node& node, std::string& out) {
  struct Frame {
    const Node* node;
    std::size_t next_child;
  };
  std::vector<Frame> stack;
  auto enter = [&](const Node& n) {
    switch (n.type) {
      case NodeType::Root:
        stack.push_back({&n, 0});
        break;
      case NodeType::Element:
        write_start(n, out);
        stack.push_back({&n, 0});
        break;
      default:
        out += n.text;
    }
  };
  enter(node);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next_child < f.node->children.size()) {
      const Node& child = f.node->children[f.next_child++];
      enter(child);  // may grow the stack: `f` is not used after this
      continue;
    }
    if (f.node->type == NodeType::Element) write_end(*f.node, out);
    stack.pop_back();
  }
}

}  // namespace

std::string Attr::emit() const {
  std::string out;
  emit_attr(*this, out);
  return out;
}

std::string escape_attribute_value(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '"') {
      out += "&quot;";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// The source length of a subtree is a close estimate of its written length.
std::size_t estimated_size(const Node& root) {
  std::size_t total = 0;
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    total += n->text.size() + n->tag.size() + n->start_tail.size() + n->raw_end.size() + 1;
    for (const Attr& a : n->attrs)
      total += a.raw.empty() ? a.lead.size() + a.name.size() + a.value.size() + 3 : a.raw.size();
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return total;
}

}  // namespace

std::string serialize(const Node& node) {
  std::string out;
  out.reserve(estimated_size(node));
  write_tree(node, out);
  return out;
}

std::string serialize(const Document& doc) { return serialize(doc.root); }

void append_js_number(std::string& out, double value) {
  if (value == 0 || !std::isfinite(value)) {
    out += '0';
    return;
  }
  // The shortest digits that read back exactly (std::to_chars: locale-free, and one call instead
  // of trying every "%.*e" precision), in exponent form; laid out below as ECMAScript does.
  // Everything stays in stack buffers: path rewriting writes hundreds of thousands of numbers.
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const char* p = buf;
  const char* end = res.ptr;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[24];
  int k = 0;
  while (p < end && *p != 'e') {
    if (*p != '.') digits[k++] = *p;
    ++p;
  }
  int e = 0;
  if (p < end) {
    ++p;
    if (p < end && *p == '+') ++p;
    std::from_chars(p, end, e);
  }
  while (k > 1 && digits[k - 1] == '0') --k;
  const int n = e + 1;
  if (e <= 20 && k <= n) {
    out.append(digits, static_cast<std::size_t>(k));
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (e >= 0 && e <= 20) {
    out.append(digits, static_cast<std::size_t>(n));
    out += '.';
    out.append(digits + n, static_cast<std::size_t>(k - n));
  } else if (e >= -6 && e <= -1) {
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out.append(digits, static_cast<std::size_t>(k));
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits + 1, static_cast<std::size_t>(k - 1));
    }
    out += 'e';
    out += e > 0 ? '+' : '-';
    char ebuf[8];
    const auto er = std::to_chars(ebuf, ebuf + sizeof ebuf, e < 0 ? -e : e);
    out.append(ebuf, er.ptr);
  }
}

std::string format_js_number_digits(double value, int significant) {
  if (!std::isfinite(value)) return "0";
  char buf[64];
  const int digits = significant < 1 ? 1 : significant > 17 ? 17 : significant;
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
  double back = 0;
  std::from_chars(buf, res.ptr, back);
  return format_js_number(back);
}

std::string format_js_number(double value) {
  std::string out;
  append_js_number(out, value);
  return out;
}

std::string js_number_to_string(double value) { return format_js_number(value); }
std::string js_num(double value) { return format_js_number(value); }

}  // namespace svgscene

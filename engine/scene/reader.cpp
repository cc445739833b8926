#include "scene/reader.h"

#include <utility>

#include "scene/markup_scan.h"

namespace svgscene {

void ParseStats::notePassthrough(std::string_view local_name) {
  for (std::size_t i = 0; i < passthrough_names.size(); ++i) {
    if (passthrough_names[i] == local_name) {
      ++passthrough_counts[i];
      return;
    }
  }
  passthrough_names.emplace_back(local_name);
  passthrough_counts.push_back(1);
}

namespace {

// The five predefined entities, in one pass; other references stay as written.
std::string decode_predefined_entities(std::string_view v) {
  if (v.find('&') == std::string_view::npos) return std::string(v);
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
  std::string out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size();) {
    if (v[i] == '&') {
      bool matched = false;
      for (const auto& [entity, ch] : kEntities) {
        if (v.compare(i, entity.size(), entity) == 0) {
          out.push_back(ch);
          i += entity.size();
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    out.push_back(v[i++]);
  }
  return out;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {
    doc_.root.type = NodeType::Root;
    doc_.root.kind = ElementKind::unknown;
    doc_.root.nid = next_nid_++;
    stack_.push_back(&doc_.root);
  }

  Document run() {
    std::size_t pos = 0;
    while (pos < s_.size()) {
      if (s_[pos] != '<') {
        std::size_t lt = s_.find('<', pos);
        if (lt == std::string_view::npos) lt = s_.size();
        add_leaf(NodeType::Text, s_.substr(pos, lt - pos));
        ++doc_.stats.text_nodes;
        pos = lt;
        continue;
      }
      pos = read_markup(pos);
    }
    doc_.stats.unclosed += static_cast<std::int32_t>(stack_.size() - 1);
    return std::move(doc_);
  }

 private:
  Node& top() { return *stack_.back(); }

  Node& append(Node&& n) {
    n.nid = next_nid_++;
    top().children.push_back(std::move(n));
    // Pointers on the stack point at ancestors of the appended node, whose vectors did not grow.
    return top().children.back();
  }

  void add_leaf(NodeType type, std::string_view text) {
    Node n;
    n.type = type;
    n.text.assign(text);
    append(std::move(n));
  }

  // Returns the end position (just past `terminator`, or the end of the text).
  std::size_t through(std::string_view terminator, std::size_t from) const {
    const std::size_t end = markup_past(s_, terminator, from);
    return end == std::string_view::npos ? s_.size() : end;
  }

  std::size_t read_markup(std::size_t lt) {
    std::string_view rest = s_.substr(lt + 1);
    if (rest.starts_with("!--")) {
      std::size_t end = through("-->", lt + 4);
      add_leaf(NodeType::Comment, s_.substr(lt, end - lt));
      ++doc_.stats.comments;
      return end;
    }
    if (rest.starts_with("![CDATA[")) {
      std::size_t end = through("]]>", lt + 9);
      add_leaf(NodeType::CData, s_.substr(lt, end - lt));
      ++doc_.stats.cdata;
      return end;
    }
    if (rest.starts_with("?")) {
      std::size_t end = through("?>", lt + 2);
      add_leaf(NodeType::ProcessingInstruction, s_.substr(lt, end - lt));
      ++doc_.stats.instructions;
      return end;
    }
    if (rest.starts_with("!")) {
      std::size_t end = declaration_through(lt + 2);
      add_leaf(NodeType::Declaration, s_.substr(lt, end - lt));
      ++doc_.stats.declarations;
      return end;
    }
    if (rest.starts_with("/")) return read_end_tag(lt);
    return read_start_tag(lt);
  }

  // A DOCTYPE with an internal subset is one node: '>' inside brackets does not end it.
  std::size_t declaration_through(std::size_t from) const {
    const std::size_t end = declaration_end(s_, from);
    return end == std::string_view::npos ? s_.size() : end;
  }

  std::size_t read_end_tag(std::size_t lt) {
    std::size_t gt = s_.find('>', lt + 2);
    std::size_t end = gt == std::string_view::npos ? s_.size() : gt + 1;
    std::size_t name_start = lt + 2;
    while (name_start < end && is_space_char(s_[name_start])) ++name_start;
    std::size_t name_end = name_start;
    while (name_end < end && !is_space_char(s_[name_end]) && s_[name_end] != '>') ++name_end;
    std::string_view local = localName(s_.substr(name_start, name_end - name_start));
    std::string_view raw = s_.substr(lt, end - lt);
    for (std::size_t i = stack_.size(); i-- > 1;) {
      if (localName(stack_[i]->tag) == local) {
        stack_[i]->raw_end.assign(raw);
        stack_.resize(i);
        return end;
      }
    }
    add_leaf(NodeType::StrayEndTag, raw);
    ++doc_.stats.stray_end_tags;
    return end;
  }

  std::size_t read_start_tag(std::size_t lt) {
    std::size_t name_start = lt + 1;
    const std::size_t name_end = tag_name_end(s_, name_start);
    // The closing '>' outside quoted stretches.
    const std::size_t gt = tag_end(s_, name_end);
    if (gt == std::string_view::npos) {
      add_leaf(NodeType::Text, s_.substr(lt));
      ++doc_.stats.text_nodes;
      return s_.size();
    }

    Node el;
    el.type = NodeType::Element;
    el.tag.assign(s_.substr(name_start, name_end - name_start));
    el.self_closing = gt > lt && s_[gt - 1] == '/';
    el.kind = classify(el.tag);
    ++doc_.stats.elements;
    if (el.kind == ElementKind::unknown) {
      ++doc_.stats.passthrough;
      doc_.stats.notePassthrough(localName(el.tag));
    } else {
      ++doc_.stats.known;
    }

    std::size_t area_end = el.self_closing ? gt - 1 : gt;
    if (area_end < name_end) area_end = name_end;  // "</>"-like shapes: nothing to read
    std::size_t last = read_attributes(el, name_end, area_end);
    el.start_tail.assign(s_.substr(last, gt + 1 - last));

    bool open = !el.self_closing;
    Node& placed = append(std::move(el));
    if (open) stack_.push_back(&placed);
    return gt + 1;
  }

  // Reads attributes from `pos` to `area_end`; returns the end of the last attribute read.
  std::size_t read_attributes(Node& el, std::size_t pos, std::size_t area_end) {
    std::size_t last = pos;
    bool lossy = false;
    // Every valued attribute has an '=': counting them sizes the vector once.
    std::size_t equals = 0;
    for (std::size_t i = pos; i < area_end; ++i) equals += s_[i] == '=';
    el.attrs.reserve(equals + 1);
    while (true) {
      std::size_t lead_start = pos;
      while (pos < area_end && is_space_char(s_[pos])) ++pos;
      if (pos >= area_end) break;
      char c = s_[pos];
      if (c == '/' || c == '=' || c == '>') {
        ++pos;  // a stray character: skipped with the white space before it
        lossy = true;
        continue;
      }
      std::size_t name_start = pos;
      while (pos < area_end && !is_space_char(s_[pos]) && s_[pos] != '/' && s_[pos] != '=' &&
             s_[pos] != '>') {
        ++pos;
      }
      Attr a;
      a.lead.assign(s_.substr(lead_start, name_start - lead_start));
      a.name.assign(s_.substr(name_start, pos - name_start));
      a.has_value = false;
      a.quote = '"';
      std::size_t end = pos;
      // Whether writing the parts gives the source back, so that no copy of it need be kept.
      bool canonical = true;
      std::size_t p = pos;
      while (p < area_end && is_space_char(s_[p])) ++p;
      if (p < area_end && s_[p] == '=') {
        canonical = p == pos;
        ++p;
        canonical = canonical && p < area_end && (s_[p] == '"' || s_[p] == '\'');
        while (p < area_end && is_space_char(s_[p])) ++p;
        a.has_value = true;
        if (p < area_end && (s_[p] == '"' || s_[p] == '\'')) {
          char q = s_[p];
          std::size_t close = s_.find(q, p + 1);
          if (close == std::string_view::npos || close >= area_end) {
            a.value = decode_predefined_entities(s_.substr(p + 1, area_end - p - 1));
            end = area_end;
            canonical = false;
          } else {
            const std::string_view source = s_.substr(p + 1, close - p - 1);
            bool plain = true;
            for (const char ch : source) plain &= ch != '&' && ch != '<';
            canonical = canonical && plain;
            if (plain) {
              a.value.assign(source);
            } else {
              a.value = decode_predefined_entities(source);
            }
            end = close + 1;
          }
          a.quote = q;
        } else {
          std::size_t v = p;
          while (v < area_end && !is_space_char(s_[v]) && s_[v] != '>') ++v;
          a.value = decode_predefined_entities(s_.substr(p, v - p));
          a.quote = 0;
          end = v;
        }
      }
      if (!canonical) a.raw.assign(s_.substr(lead_start, end - lead_start));
      bool duplicate = false;
      for (const Attr& existing : el.attrs) {
        if (existing.name == a.name) {
          duplicate = true;
          break;
        }
      }
      if (duplicate) {
        lossy = true;
      } else {
        el.attrs.push_back(std::move(a));
      }
      pos = end;
      last = end;
    }
    doc_.stats.lossy_tags += lossy;
    return last;
  }

  std::string_view s_;
  Document doc_;
  std::vector<Node*> stack_;
  std::uint64_t next_nid_ = 1;
};

}  // namespace

Document parse(std::string_view text) { return Reader(text).run(); }

}  // namespace svgscene

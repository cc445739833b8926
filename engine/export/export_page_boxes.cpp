#include "export/export_page_boxes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "scene/node.h"

namespace svgexport {
namespace {

constexpr std::size_t npos = std::string::npos;

bool is_ws(char c) {
  return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_ws(std::string_view s, std::size_t i) {
  while (i < s.size() && is_ws(s[i])) ++i;
  return i;
}

// Decimal digits at i; false when there are none or the value overflows.
bool read_uint(std::string_view s, std::size_t& i, std::uint64_t& out) {
  const std::size_t start = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  if (i == start) return false;
  const auto r = std::from_chars(s.data() + start, s.data() + i, out);
  return r.ec == std::errc();
}

// Position just after the ">>" matching the "<<" at `open`, or npos.
std::size_t match_dict(std::string_view s, std::size_t open) {
  int depth = 0;
  std::size_t i = open;
  const std::size_t n = s.size();
  while (i < n) {
    const char c = s[i];
    if (c == '<') {
      if (i + 1 < n && s[i + 1] == '<') {
        ++depth;
        i += 2;
      } else {
        const std::size_t close = s.find('>', i + 1);
        if (close == npos) return npos;
        i = close + 1;
      }
    } else if (c == '>' && i + 1 < n && s[i + 1] == '>') {
      if (depth == 1) return i + 2;
      --depth;
      i += 2;
    } else if (c == '(') {
      int nest = 0;
      while (i < n) {
        const char d = s[i];
        if (d == '\\') {
          i += 2;
          continue;
        }
        ++i;
        if (d == '(') ++nest;
        if (d == ')' && --nest == 0) break;
      }
    } else {
      ++i;
    }
  }
  return npos;
}

std::string box_array(const double* b) {
  return "[" + format_number(b[0]) + " " + format_number(b[1]) + " " + format_number(b[2]) + " " +
         format_number(b[3]) + "]";
}

struct PageEdit {
  std::uint64_t num = 0;
  std::uint64_t gen = 0;
  std::string dict;
};
struct NewStream {
  std::uint64_t num = 0;
  std::string content;
};

const char kRegistrationName[] = "/FNWARegistration";
const char kRegistrationSpace[] =
    " [/Separation /All /DeviceCMYK <</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] "
    "/N 1>>]";

std::string line(double x, double y, double x2, double y2) {
  return format_number(x) + " " + format_number(y) + " m " + format_number(x2) + " " +
         format_number(y2) + " l S\n";
}

bool add_marks(std::string& body, const double* t, const double* b, std::uint64_t& next,
               std::vector<NewStream>& streams) {
  const std::size_t contents = body.find("/Contents");
  if (contents == npos) return false;
  std::size_t i = skip_ws(body, contents + 9);
  if (i >= body.size()) return false;
  std::string retained;
  std::size_t value_end;
  if (body[i] == '[') {
    const std::size_t close = body.find(']', i);
    if (close == npos) return false;
    retained = body.substr(i + 1, close - i - 1);
    value_end = close + 1;
  } else {
    std::size_t j = i;
    std::uint64_t a, g;
    if (!read_uint(body, j, a)) return false;
    const std::size_t after_a = j;
    j = skip_ws(body, j);
    if (j == after_a) return false;
    if (!read_uint(body, j, g)) return false;
    const std::size_t after_g = j;
    j = skip_ws(body, j);
    if (j == after_g || j >= body.size() || body[j] != 'R') return false;
    value_end = j + 1;
    retained = body.substr(i, value_end - i);
  }
  const std::uint64_t n = next;
  next += 2;
  body.replace(
      i, value_end - i,
      "[" + std::to_string(n) + " 0 R " + retained + " " + std::to_string(n + 1) + " 0 R]");

  bool registration = false;
  const std::size_t res = body.find("/Resources");
  if (res != npos) {
    const std::size_t open = skip_ws(body, res + 10);
    if (body.compare(open, 2, "<<") == 0) {
      const std::size_t end = match_dict(body, open);
      if (end != npos) {
        const std::string_view resources = std::string_view(body).substr(open, end - open);
        const std::size_t cs = resources.find("/ColorSpace");
        const std::string entry = std::string(kRegistrationName) + kRegistrationSpace;
        if (cs != npos) {
          const std::size_t cs_open = skip_ws(resources, cs + 11);
          if (resources.compare(cs_open, 2, "<<") == 0 &&
              resources.find(kRegistrationName) == npos) {
            body.insert(open + cs_open + 2, entry + "\n");
            registration = true;
          }
        } else {
          body.insert(end - 2, "\n/ColorSpace <<" + entry + ">>");
          registration = true;
        }
      }
    }
  }
  const double dl = std::max(t[0] - b[0], 6.0), db = std::max(t[1] - b[1], 6.0);
  const double dr = std::max(b[2] - t[2], 6.0), dt = std::max(b[3] - t[3], 6.0);
  const double x0 = t[0], y0 = t[1], x1 = t[2], y1 = t[3];
  std::string c = "Q\nq\n";
  c += registration ? std::string(kRegistrationName) + " CS 1 SCN\n" : "1 1 1 1 K\n";
  c += format_number(0.25) + " w 0 J 0 j 4 M [] 0 d\n";
  c += line(x0 - dl - 18, y0, x0 - dl, y0);
  c += line(x1 + dr, y0, x1 + dr + 18, y0);
  c += line(x0 - dl - 18, y1, x0 - dl, y1);
  c += line(x1 + dr, y1, x1 + dr + 18, y1);
  c += line(x0, y1 + dt, x0, y1 + dt + 18);
  c += line(x0, y0 - db - 18, x0, y0 - db);
  c += line(x1, y1 + dt, x1, y1 + dt + 18);
  c += line(x1, y0 - db - 18, x1, y0 - db);
  c += "Q\n";
  streams.push_back(NewStream{n, "q\n"});
  streams.push_back(NewStream{n + 1, std::move(c)});
  return true;
}

std::string xref_entry(std::size_t offset, long gen) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%010zu %05ld n\r\n", offset, gen);
  return buf;
}

}  // namespace

std::string format_number(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
  if (s.find('.') != npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0" || s.empty()) s = "0";
  return s;
}

bool write_box_update(std::string& pdf, const BoxesForPage& boxes, bool marks) {
  const std::string_view s(pdf);
  const std::size_t sx = s.rfind("startxref");
  const std::size_t tr = s.rfind("trailer");
  if (sx == npos || tr == npos || sx < tr) return false;
  std::size_t i = skip_ws(s, sx + 9);
  std::uint64_t prev = 0;
  if (!read_uint(s, i, prev) || prev < 1) return false;
  const std::size_t topen = s.find("<<", tr);
  if (topen == npos || topen > sx) return false;
  const std::size_t tend = match_dict(s, topen);
  if (tend == npos || tend > sx) return false;
  std::string trailer(s.substr(topen + 2, tend - 2 - (topen + 2)));
  if (trailer.find("/Prev") != npos) return false;
  std::uint64_t next = 0;
  std::size_t size_at = npos, size_end = npos;
  if (marks) {
    size_at = trailer.find("/Size");
    if (size_at == npos) return false;
    std::size_t j = skip_ws(trailer, size_at + 5);
    if (!read_uint(trailer, j, next) || next == 0) return false;
    size_end = j;
  }
  const std::uint64_t first_new = next;

  std::vector<PageEdit> edits;
  std::vector<NewStream> streams;
  std::size_t from = 0;
  for (;;) {
    const std::size_t type = s.find("/Type", from);
    if (type == npos) break;
    std::size_t v = skip_ws(s, type + 5);
    const bool page = s.compare(v, 5, "/Page") == 0 &&
                      !(v + 5 < s.size() &&
                        (std::isalnum(static_cast<unsigned char>(s[v + 5])) || s[v + 5] == '_'));
    if (!page) {
      from = type + 5;
      continue;
    }
    const std::size_t obj = s.rfind(" obj", type);
    if (obj == npos) return false;
    const std::size_t eo = s.find("endobj", obj);
    if (eo != npos && eo < type) return false;
    // Generation, then object number, read backwards from " obj".
    std::size_t k = obj;
    while (k > 0 && is_ws(s[k - 1])) --k;
    const std::size_t end_gen = k;
    while (k > 0 && is_digit(s[k - 1])) --k;
    if (k == end_gen) return false;
    std::uint64_t gen = 0, num = 0;
    if (std::from_chars(s.data() + k, s.data() + end_gen, gen).ec != std::errc()) return false;
    while (k > 0 && is_ws(s[k - 1])) --k;
    const std::size_t end_num = k;
    while (k > 0 && is_digit(s[k - 1])) --k;
    if (k == end_num) return false;
    if (std::from_chars(s.data() + k, s.data() + end_num, num).ec != std::errc() || num == 0)
      return false;
    const std::size_t open = s.find("<<", obj);
    if (open == npos || open > type) return false;
    const std::size_t close = match_dict(s, open);
    if (close == npos || close < type) return false;
    std::string body(s.substr(open + 2, close - 2 - (open + 2)));
    from = close;
    const std::size_t mb = body.find("/MediaBox");
    if (mb == npos) continue;
    if (body.find("/TrimBox") != npos || body.find("/BleedBox") != npos) return false;
    double media[4] = {0, 0, 0, 0};
    bool media_ok = false;
    {
      std::size_t j = skip_ws(body, mb + 9);
      if (j < body.size() && body[j] == '[') {
        ++j;
        media_ok = true;
        for (double& m : media) {
          const std::size_t used = svgscene::read_c_double(std::string_view(body).substr(j), m);
          if (used == 0 || !std::isfinite(m)) {
            media_ok = false;
            break;
          }
          j += used;
        }
        media_ok = media_ok && media[2] > media[0] && media[3] > media[1];
      }
    }
    double trim[4] = {0, 0, 0, 0}, bleed[4] = {0, 0, 0, 0};
    if (!boxes(media, media_ok, trim, bleed)) return false;
    body += "\n/TrimBox " + box_array(trim) + "\n/BleedBox " + box_array(bleed) + "\n";
    if (marks && !add_marks(body, trim, bleed, next, streams)) return false;
    edits.push_back(PageEdit{num, gen, "<<" + body + ">>"});
  }
  if (edits.empty()) return false;
  std::stable_sort(edits.begin(), edits.end(),
                   [](const PageEdit& a, const PageEdit& b) { return a.num < b.num; });

  std::string up;
  if (pdf.empty() || pdf.back() != '\n') up += "\n";
  std::vector<std::size_t> edit_offsets, stream_offsets;
  for (const PageEdit& e : edits) {
    edit_offsets.push_back(pdf.size() + up.size());
    up += std::to_string(e.num) + " " + std::to_string(e.gen) + " obj\n" + e.dict + "\nendobj\n";
  }
  for (const NewStream& st : streams) {
    stream_offsets.push_back(pdf.size() + up.size());
    up += std::to_string(st.num) + " 0 obj\n<</Length " + std::to_string(st.content.size()) +
          ">> stream\n" + st.content + "\nendstream\nendobj\n";
  }
  const std::size_t xref = pdf.size() + up.size();
  up += "xref\n";
  for (std::size_t k = 0; k < edits.size(); ++k)
    up += std::to_string(edits[k].num) + " 1\n" +
          xref_entry(edit_offsets[k], static_cast<long>(edits[k].gen));
  if (!streams.empty()) {
    up += std::to_string(first_new) + " " + std::to_string(streams.size()) + "\n";
    for (std::size_t off : stream_offsets) up += xref_entry(off, 0);
    trailer.replace(size_at, size_end - size_at, "/Size " + std::to_string(next));
  }
  up += "trailer\n<<" + trailer + " /Prev " + std::to_string(prev) + ">>\nstartxref\n" +
        std::to_string(xref) + "\n%%EOF\n";
  pdf += up;
  return true;
}

bool add_page_boxes(std::string& pdf, const double* trim, const double* bleed, bool marks) {
  return write_box_update(
      pdf,
      [&](const double*, bool, double* t, double* b) {
        std::copy(trim, trim + 4, t);
        std::copy(bleed, bleed + 4, b);
        return true;
      },
      marks);
}

bool add_page_boxes_inset(std::string& pdf, double il, double ib, double ir, double it, double bl,
                          double bb, double br, double bt, bool marks) {
  return write_box_update(
      pdf,
      [&](const double* m, bool ok, double* t, double* b) {
        if (!ok) return false;
        t[0] = m[0] + il;
        t[1] = m[1] + ib;
        t[2] = m[2] - ir;
        t[3] = m[3] - it;
        if (!(t[0] < t[2] && t[1] < t[3])) return false;
        b[0] = t[0] - bl;
        b[1] = t[1] - bb;
        b[2] = t[2] + br;
        b[3] = t[3] + bt;
        return true;
      },
      marks);
}

}  // namespace svgexport

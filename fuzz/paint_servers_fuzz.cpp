// Fuzzed gradient, stop and style attributes through the gradient reader, the stop edits, the
// unshadowed paint setter and gradient authoring; fuzzed doubles through the two number texts.
// Never a crash; every GradientInfo number finite; number texts never "inf" or "nan".
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "document/paint/gradient_authoring.h"
#include "document/paint/gradient_axis.h"
#include "document/paint/gradient_read.h"
#include "document/paint/gradient_stops.h"
#include "document/paint/paint_servers.h"
#include "document/paint/pattern_fill.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace {

using namespace svgscene;

void check(bool ok) {
  if (!ok) std::abort();
}

void check_text(const std::string& s) {
  check(!s.empty());
  check(s.find_first_not_of("0123456789.-e+") == std::string::npos);
}

void check_info(const GradientInfo& g) {
  for (double v :
       {g.angle, g.cx, g.cy, g.r, g.fx, g.fy, g.sweep, g.startRadius, g.endRadius, g.focusOffset})
    check(std::isfinite(v));
  for (const GradientStopInfo& s : g.stops)
    check(std::isfinite(s.offset) && std::isfinite(s.opacity));
}

// Attribute text safe to place between double quotes (quotes dropped).
std::string attr_text(std::string_view s) {
  std::string out = escape_text(s);
  std::erase(out, '"');
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8 || size > 4096) return 0;
  double x = 0;
  std::memcpy(&x, data, sizeof x);
  check_text(fmt_num4(x));
  check_text(gradAxisStr(x));
  check(std::isfinite(round4(x)) == std::isfinite(x));

  // Five fields separated by '|': linear attributes, radial attributes, stop attributes (one stop
  // per ';'), the style and a colour.
  std::vector<std::string_view> f;
  std::string_view rest(reinterpret_cast<const char*>(data) + 8, size - 8);
  for (int i = 0; i < 4; ++i) {
    const std::size_t bar = rest.find('|');
    f.push_back(rest.substr(0, bar));
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  }
  f.push_back(rest);
  auto as_attrs = [](std::string_view text) {
    // name=value pairs split on ' '.
    std::string out;
    std::size_t n = 0;
    while (!text.empty() && n < 16) {
      const std::size_t sp = text.find(' ');
      const std::string_view pair = text.substr(0, sp);
      const std::size_t eq = pair.find('=');
      std::string name(pair.substr(0, eq));
      std::string clean;
      for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-') clean.push_back(c);
      if (!clean.empty() && eq != std::string_view::npos && clean != "id")
        out += " " + clean + "=\"" + attr_text(pair.substr(eq + 1)) + "\"";
      text = sp == std::string_view::npos ? std::string_view() : text.substr(sp + 1);
      ++n;
    }
    return out;
  };
  std::string stops;
  std::string_view st = f[2];
  for (int n = 0; n < 8; ++n) {
    const std::size_t semi = st.find(';');
    stops += "<stop" + as_attrs(st.substr(0, semi)) + "/>";
    if (semi == std::string_view::npos) break;
    st = st.substr(semi + 1);
  }
  const std::string markup = "<svg><defs><linearGradient id=\"g\"" + as_attrs(f[0]) + ">" + stops +
                             "</linearGradient><radialGradient id=\"r\"" + as_attrs(f[1]) + ">" +
                             stops + "</radialGradient><linearGradient id=\"h\" href=\"#g\"/>" +
                             "</defs><rect id=\"a\" width=\"4\" height=\"3\" fill=\"url(#g)\" "
                             "stroke=\"url(#r)\" style=\"" +
                             attr_text(f[3]) +
                             "\"/><g id=\"grp\"><circle r=\"2\" fill=\"url(#h)\"/></g></svg>";
  Scene scene(parse(markup));
  const std::string before = serialize(scene.doc);
  const Node* a = find_element_by_id(scene.root(), "a");
  const Node* grp = find_element_by_id(scene.root(), "grp");
  if (a == nullptr || grp == nullptr) return 0;
  const std::uint64_t an = a->nid, gn = grp->nid;
  const std::vector<std::uint64_t> sel{an, gn};
  for (PaintTarget t : {PaintTarget::fill, PaintTarget::stroke}) {
    check_info(read_gradient(scene, an, t));
    check_info(read_gradient(scene, gn, t));
  }
  const std::int32_t index = static_cast<std::int32_t>(data[0]) - 100;
  const std::string color(f[4].substr(0, 32));
  set_gradient_stop_color(scene, sel, PaintTarget::fill, index, color);
  set_gradient_stop_offset(scene, sel, PaintTarget::stroke, index, x);
  std::int32_t at = -1;
  insert_gradient_stop(scene, sel, PaintTarget::fill, x, &at);
  insert_gradient_stop(scene, sel, PaintTarget::stroke, std::isfinite(x) ? x / 7 : 0.5, &at);
  remove_gradient_stop(scene, sel, PaintTarget::stroke, index);
  check_info(read_gradient(scene, an, PaintTarget::fill));
  check_info(read_gradient(scene, an, PaintTarget::stroke));
  set_solid_fill(scene, {an}, PaintTarget::stroke, color);

  GradientDefSpec spec;
  const GradientInfo info = read_gradient(scene, an, PaintTarget::fill);
  spec.kind = static_cast<std::int32_t>(data[1] % 5);
  spec.angle = x;
  spec.focusOffset = info.focusOffset;
  spec.stops = info.stops;
  const SetGradientResult r = set_gradient(scene, sel, PaintTarget::fill, spec, "svg_9");
  check(r.ok);
  check_info(read_gradient(scene, an, PaintTarget::fill));
  while (scene.history.can_undo()) scene.undo();
  check(serialize(scene.doc) == before);
  return 0;
}

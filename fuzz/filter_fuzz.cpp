// Filter chains read from arbitrary attribute values: the input is cut at '\n' into pieces; the
// first byte of each piece picks a primitive, an attribute or a child light, the rest is the value.
// The chain is read, planned and run over a small source; nothing may crash, hang or allocate
// without bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/filter_reader.h"
#include "scene/reader.h"

namespace {

using namespace svgscene;

const char* const kPrimitives[] = {"feGaussianBlur",
                                   "feOffset",
                                   "feFlood",
                                   "feColorMatrix",
                                   "feBlend",
                                   "feComposite",
                                   "feMerge",
                                   "feComponentTransfer",
                                   "feTile",
                                   "feConvolveMatrix",
                                   "feDropShadow",
                                   "feMorphology",
                                   "feDisplacementMap",
                                   "feTurbulence",
                                   "feDiffuseLighting",
                                   "feSpecularLighting",
                                   "feImage",
                                   "feFoo"};
const char* const kAttrs[] = {"in",
                              "in2",
                              "result",
                              "x",
                              "y",
                              "width",
                              "height",
                              "stdDeviation",
                              "dx",
                              "dy",
                              "flood-color",
                              "flood-opacity",
                              "mode",
                              "operator",
                              "k1",
                              "k2",
                              "k3",
                              "k4",
                              "type",
                              "values",
                              "order",
                              "kernelMatrix",
                              "divisor",
                              "bias",
                              "targetX",
                              "targetY",
                              "edgeMode",
                              "preserveAlpha",
                              "radius",
                              "scale",
                              "xChannelSelector",
                              "yChannelSelector",
                              "baseFrequency",
                              "numOctaves",
                              "seed",
                              "stitchTiles",
                              "surfaceScale",
                              "diffuseConstant",
                              "specularConstant",
                              "specularExponent",
                              "lighting-color",
                              "color-interpolation-filters",
                              "style"};
const char* const kChildren[] = {"feMergeNode", "feFuncR",        "feFuncG",      "feFuncB",
                                 "feFuncA",     "feDistantLight", "fePointLight", "feSpotLight"};
const char* const kChildAttrs[] = {"in",
                                   "type",
                                   "tableValues",
                                   "slope",
                                   "intercept",
                                   "amplitude",
                                   "exponent",
                                   "offset",
                                   "azimuth",
                                   "elevation",
                                   "x",
                                   "y",
                                   "z",
                                   "pointsAtX",
                                   "pointsAtY",
                                   "pointsAtZ",
                                   "specularExponent",
                                   "limitingConeAngle"};
const char* const kFilterAttrs[] = {"x",
                                    "y",
                                    "width",
                                    "height",
                                    "filterUnits",
                                    "primitiveUnits",
                                    "color-interpolation-filters",
                                    "data-fnwa-sksl",
                                    "data-fnwa-sksl-amount",
                                    "data-fnwa-sksl-cell",
                                    "data-fnwa-sksl-angle",
                                    "data-fnwa-sksl-seed",
                                    "data-fnwa-sksl-ink"};

template <std::size_t N>
const char* pick(const char* const (&table)[N], unsigned char b) {
  return table[b % N];
}

std::string escape(std::string_view v) {
  std::string out;
  for (char c : v) {
    if (c == '"')
      out += "&quot;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= in.size(); ++i) {
    if (i == in.size() || in[i] == '\n') {
      pieces.push_back(in.substr(start, i - start));
      start = i + 1;
    }
  }
  // Piece kinds by the first byte: 0-2 a new primitive, 3-5 a primitive attribute, 6 a child,
  // 7 a child attribute, anything else a filter attribute.
  std::string filter_attrs;
  std::string body;
  std::string open_child;
  bool in_prim = false;
  bool in_child = false;
  std::string prim_name;
  auto close_child = [&] {
    if (in_child) body += "/>";
    in_child = false;
  };
  auto close_prim = [&] {
    close_child();
    if (in_prim) body += "</" + prim_name + ">";
    in_prim = false;
  };
  std::string prim_attrs;
  for (std::string_view p : pieces) {
    if (p.empty()) continue;
    const unsigned char k = static_cast<unsigned char>(p[0]) % 9;
    const unsigned char sel = p.size() > 1 ? static_cast<unsigned char>(p[1]) : 0;
    const std::string value = escape(p.size() > 2 ? p.substr(2) : std::string_view());
    if (k <= 2) {
      close_prim();
      prim_name = pick(kPrimitives, sel);
      body += "<" + prim_name + " in='" + value + "'>";
      in_prim = true;
    } else if (k <= 5) {
      if (!in_prim || in_child) continue;
      // Attributes go on the open tag: rewrite its end.
      body.pop_back();
      body += std::string(" ") + pick(kAttrs, sel) + "=\"" + value + "\">";
    } else if (k == 6) {
      if (!in_prim) continue;
      close_child();
      body += std::string("<") + pick(kChildren, sel) + " ";
      in_child = true;
    } else if (k == 7) {
      if (!in_child) continue;
      body += std::string(pick(kChildAttrs, sel)) + "=\"" + value + "\" ";
    } else {
      filter_attrs += std::string(" ") + pick(kFilterAttrs, sel) + "=\"" + value + "\"";
    }
  }
  close_prim();
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'><filter id='f'" + filter_attrs +
                          ">" + body + "</filter></svg>";
  Document doc = parse(svg);
  const Node* filter = nullptr;
  for (const Node& c : doc.root.children) {
    for (const Node& d : c.children) {
      if (d.is_element() && d.kind == ElementKind::filter) filter = &d;
    }
  }
  if (!filter) return 0;
  const FilterChain chain = buildFilterChain(*filter, Rect{4, 4, 60, 44}, 64, 48);
  // The space scale comes from the input's length, so scaled runs are exercised too.
  const double scale = 0.5 + (size % 5) * 0.5;
  const FilterSpace space{scale, scale, 0, 0};
  const PixelRect visible{0, 0, 64, 48};
  const FilterPlan plan = plan_filter_chain(chain, space, visible);
  // The plan itself bounds the work; big plans are left to the tests so each input stays fast.
  if (!plan.ok || plan.working.area() > 256 * 256) return 0;
  FilterImage source = *FilterImage::make(plan.working.width(), plan.working.height());
  fill_rect(source, PixelRect{8, 8, 40, 30}.translate(-plan.working.x0, -plan.working.y0),
            0x80402010u);
  RowPool* pool = (size % 2) ? &RowPool::shared() : nullptr;
  run_filter_chain(chain, space, plan, source, pool);
  return 0;
}

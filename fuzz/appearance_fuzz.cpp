// Arbitrary bytes as a style text, a colour text, stored swatch texts and a whole document:
// never a crash or an out-of-bounds read; setting a property twice changes nothing the second
// time; colour keys have one form; the length pass never writes an empty or non-finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/appearance/colors.h"
#include "document/appearance/length_normalize.h"
#include "document/appearance/paint_colors.h"
#include "document/appearance/swatch_library.h"
#include "document/appearance/unshadowed.h"
#include "scene/base64.h"
#include "scene/reader.h"
#include "scene/scene.h"

namespace {

using namespace svgscene;

void check(bool ok) {
  if (!ok) std::abort();
}

std::uint64_t first_rect(const Scene& scene) {
  for (const Node& c : scene.root().children)
    for (const Node& r : c.children)
      if (r.kind == ElementKind::rect) return r.nid;
  return 0;
}

void style_text(const std::string& text) {
  const auto decls = parse_style_decls(text);
  for (const StyleDecl& d : decls) check(!d.name.empty());
  serialize_style_decls(decls);

  Scene scene(parse("<svg><rect/></svg>"));
  const std::uint64_t rect = first_rect(scene);
  std::string names[] = {"fill", "font-family", decls.empty() ? "stroke" : decls.front().name};
  for (const std::string& name : names) {
    Transaction tx = scene.begin("t");
    tx.set_attr(rect, "style", text);
    tx_set_attr_unshadowed(tx, *scene.find(rect), name, "red");
    const std::size_t after_first = tx.set.changes.size();
    const std::string style = scene.find(rect)->attr("style");
    tx_set_attr_unshadowed(tx, *scene.find(rect), name, "red");
    check(tx.set.changes.size() == after_first);
    check(scene.find(rect)->attr("style") == style);
    scene.rollback(tx);
  }
}

void color_text(const std::string& text) {
  if (auto rgb = parse_paint(text)) check(rgb_to_hex(*rgb).size() == 7);
  const std::string key = canonical_swatch_hex(text);
  check(key.empty() || (key.size() == 7 && key[0] == '#'));
  if (auto paint = paint_text_for(text)) check(!paint->empty());
}

void swatch_texts(const std::string& text) {
  for (const std::string& stored : {text, base64_encode(text)}) {
    Scene scene(parse("<svg><rect fill=\"#123456\"/><rect stroke=\"#abc\"/></svg>"));
    const std::uint64_t svg = scene.root().children.front().nid;
    Transaction tx = scene.begin("t");
    tx.set_attr(svg, "se:swatches", stored);
    tx.set_attr(svg, "se:swatch-tombs", stored);
    scene.commit(tx);
    const std::size_t before = read_swatch_entries(scene).size();
    read_swatch_tombs(scene);
    swatch_get_library(scene);
    const bool writable = swatch_library_writable(scene);
    const std::string stored_before = scene.root().children.front().attr("swatches");
    int n = 0;
    swatch_autocreate(
        scene, [&n] { return "ID" + std::to_string(++n); }, true);
    if (writable)
      check(read_swatch_entries(scene).size() >= before);
    else
      check(scene.root().children.front().attr("swatches") == stored_before);
  }
}

void document_text(const std::string& text) {
  Scene scene(parse(text));
  std::vector<LengthEdit> edits;
  collect_length_edits(scene.root(), LengthViewport{}, edits);
  for (const LengthEdit& e : edits) {
    double v = 0;
    check(!e.value.empty());
    check(read_c_double(e.value, v) == e.value.size() && std::isfinite(v));
  }
  Transaction tx = scene.begin("length-normalize");
  if (tx_normalize_lengths(tx, scene) < 1)
    scene.rollback(tx);
  else
    scene.commit(tx);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  style_text(text);
  color_text(text);
  swatch_texts(text);
  document_text(text);
  return 0;
}

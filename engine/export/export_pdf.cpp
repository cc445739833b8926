#include "export/export_pdf.h"

// qpdf 11: use its smart-pointer API without the transition warning.
#define POINTERHOLDER_TRANSITION 4
#include <cairo-pdf.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "canvas/canvas.h"
#include "export/export_cmyk.h"
#include "export/export_log.h"
#include "export/export_page_boxes.h"
#include "export/export_prepare.h"
#include "export/export_swatch_table.h"
#include "scene/boxes.h"
#include "scene/path_data.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/writer.h"
#include "svg/normalize.h"

namespace svgexport {
namespace {

constexpr char kCreator[] = "Fenwa (Skia native export)";

void set_error(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
}

struct PageGeometry {
  double bleed_top = 0, bleed_bottom = 0, bleed_left = 0, bleed_right = 0;
  double margin_top = 0, margin_bottom = 0, margin_left = 0, margin_right = 0;
  bool trim_marks = false;
  bool expanded = false;
};

double clamp_bleed(double b) { return std::isfinite(b) && b > 0 ? std::min(b, 1000.0) : 0; }

PageGeometry make_geometry(const PdfParams& p) {
  PageGeometry g;
  g.bleed_top = clamp_bleed(p.bleed_top);
  g.bleed_bottom = clamp_bleed(p.bleed_bottom);
  g.bleed_left = clamp_bleed(p.bleed_left);
  g.bleed_right = clamp_bleed(p.bleed_right);
  g.trim_marks = p.trim_marks;
  auto margin = [&](double bleed) { return p.trim_marks ? std::max(bleed, 6.0) + 18 + 1 : bleed; };
  g.margin_top = margin(g.bleed_top);
  g.margin_bottom = margin(g.bleed_bottom);
  g.margin_left = margin(g.bleed_left);
  g.margin_right = margin(g.bleed_right);
  g.expanded = g.margin_top > 0 || g.margin_bottom > 0 || g.margin_left > 0 || g.margin_right > 0;
  return g;
}

// The largest page side written, in points: page boxes are written as whole numbers when they
// are whole, and PDF readers hold integers in 32 bits (qpdf rejects a page whose box overflows
// 64), so a page drawn bigger would come out as a file with no readable page.
constexpr double kMaxPageSide = 2147483647.0;

bool page_size_ok(const Prepared& page, const PageGeometry& g, std::string* error) {
  const double w = page.width + g.margin_left + g.margin_right;
  const double h = page.height + g.margin_top + g.margin_bottom;
  if (w <= kMaxPageSide && h <= kMaxPageSide) return true;
  set_error(error, "the page would be " + svgscene::js_number_to_string(w) + " × " +
                       svgscene::js_number_to_string(h) +
                       " pt; a side can be at most 2147483647 pt, so lower the size");
  return false;
}

// ---- link areas ----

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_link_target(const std::string& target) {
  const std::string lower = ascii_lower(target);
  for (std::string_view prefix : {"http://", "https://", "mailto:", "ftp://", "tel:"})
    if (lower.size() > prefix.size() && lower.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

void add_box(svgscene::Rect& into, const svgscene::Rect& box, const svgscene::Mat3& m) {
  if (box.empty()) return;
  into.add(m.apply({box.x0, box.y0}));
  into.add(m.apply({box.x1, box.y0}));
  into.add(m.apply({box.x0, box.y1}));
  into.add(m.apply({box.x1, box.y1}));
}

// The union of the bounds of a link's element children under `m`.
svgscene::Rect link_bounds(const svgscene::Node& doc, const svgscene::Node& link,
                           const svgscene::Mat3& m) {
  svgscene::Rect out;
  std::vector<std::pair<const svgscene::Node*, svgscene::Mat3>> stack;
  for (auto it = link.children.rbegin(); it != link.children.rend(); ++it)
    if (it->is_element()) stack.emplace_back(&*it, m);
  while (!stack.empty()) {
    const auto [node, parent] = stack.back();
    stack.pop_back();
    const svgscene::Mat3 t = parent.mul(svgscene::local_transform(*node));
    const std::string local = ascii_lower(svgscene::localName(node->tag));
    using K = svgscene::ElementKind;
    switch (node->kind) {
      case K::path:
      case K::rect:
      case K::circle:
      case K::ellipse:
      case K::line:
      case K::polyline:
      case K::polygon:
        add_box(out, svgscene::node_geometry(*node).bbox(), t);
        continue;
      case K::text: {
        svgscene::Rect box;
        if (svgscene::text_local_box(doc, *node, box)) add_box(out, box, t);
        continue;
      }
      case K::image: {
        const double w = node->num("width", 0), h = node->num("height", 0);
        if (w > 0 && h > 0) {
          const double x = node->num("x", 0), y = node->num("y", 0);
          add_box(out, svgscene::Rect{x, y, x + w, y + h}, t);
        }
        continue;
      }
      default:
        break;
    }
    if (node->kind == K::svg || node->kind == K::g || local == "a" || local == "switch") {
      for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
        if (it->is_element()) stack.emplace_back(&*it, t);
    } else if (local == "text") {
      svgscene::Rect box;
      if (svgscene::text_local_box(doc, *node, box)) add_box(out, box, t);
    }
  }
  return out;
}

std::vector<LinkArea> collect_links(const svgscene::Node& doc, const svgscene::Node& root) {
  std::vector<LinkArea> areas;
  std::vector<std::pair<const svgscene::Node*, svgscene::Mat3>> stack;
  for (auto it = root.children.rbegin(); it != root.children.rend(); ++it)
    if (it->is_element()) stack.emplace_back(&*it, svgscene::Mat3{});
  while (!stack.empty()) {
    const auto [node, parent] = stack.back();
    stack.pop_back();
    if (node->kind == svgscene::ElementKind::defs) continue;
    const svgscene::Mat3 t = parent.mul(svgscene::local_transform(*node));
    if (ascii_lower(svgscene::localName(node->tag)) == "a") {
      const std::string target = svgscene::trim_whitespace(node->href());
      if (is_link_target(target)) {
        const svgscene::Rect r = link_bounds(doc, *node, t);
        if (!r.empty()) areas.push_back(LinkArea{r, target});
      }
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
      if (it->is_element()) stack.emplace_back(&*it, t);
  }
  return areas;
}

// ---- drawing ----

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

std::string pdf_date(const std::tm& tm, long gmtoff) {
  char buf[128];
  const long minutes = gmtoff / 60;
  const char sign = minutes < 0 ? '-' : '+';
  const long am = std::labs(minutes);
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), sign,
                am / 60, am % 60);
  return buf;
}

// An open cairo PDF document writing into a string.
struct PdfDocument {
  std::string bytes;
  svgscene::CairoSurface surface;
  bool stamp_dates = false;
};

bool open_document(PdfDocument& doc, const PdfParams& p, std::string* error) {
  doc.surface.reset(cairo_pdf_surface_create_for_stream(append_bytes, &doc.bytes, 612, 792));
  if (cairo_surface_status(doc.surface.get()) != CAIRO_STATUS_SUCCESS) {
    set_error(error, "SkPDF::MakeDocument failed");
    return false;
  }
  cairo_surface_t* s = doc.surface.get();
  cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATOR, kCreator);
  if (!p.title.empty())
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, p.title.c_str());
  if (!p.author.empty())
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_AUTHOR, p.author.c_str());
  if (!p.subject.empty())
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_SUBJECT, p.subject.c_str());
  if (!p.keywords.empty())
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_KEYWORDS, p.keywords.c_str());
  const double dpi = std::isfinite(p.raster_dpi) ? std::clamp(p.raster_dpi, 36.0, 2400.0) : 300.0;
  cairo_surface_set_fallback_resolution(s, dpi, dpi);
  doc.stamp_dates = p.stamp_dates || p.pdfa;
  if (doc.stamp_dates) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (now != static_cast<std::time_t>(-1) && localtime_r(&now, &tm) != nullptr) {
      const std::string date = pdf_date(tm, tm.tm_gmtoff);
      cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATE_DATE, date.c_str());
      cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_MOD_DATE, date.c_str());
    }
  }
  return true;
}

// A page's link areas in PDF page coordinates (y up).
struct PageLinks {
  std::vector<LinkArea> areas;
  double page_height = 0;
};

int render_page(PdfDocument& doc, const Prepared& page, const std::string& base_directory,
                const PdfParams& p, const PageGeometry& g, svgscene::RenderStats* stats,
                bool draw_marks, PageLinks& links) {
  svgscene::SceneRenderer renderer(page.doc.root);
  renderer.base_directory = base_directory.empty() ? "." : base_directory;
  const double W = page.width, H = page.height;
  const double pw = W + g.margin_left + g.margin_right, ph = H + g.margin_top + g.margin_bottom;
  cairo_pdf_surface_set_size(doc.surface.get(), pw, ph);
  svgscene::CairoContext cr(cairo_create(doc.surface.get()));
  svgscene::Rect content = page.content;
  svgscene::Mat3 m;  // user space to page space (y down)
  if (g.expanded) {
    m = svgscene::Mat3{1, 0, 0, 1, g.margin_left, g.margin_top};
    const bool bleed =
        g.bleed_left > 0 || g.bleed_right > 0 || g.bleed_top > 0 || g.bleed_bottom > 0;
    if (bleed) {
      auto to_user = [&](double x, double y) {
        if (page.has_viewbox) {
          x = (x - page.offset[0]) / page.fit_scale + page.viewbox[0];
          y = (y - page.offset[1]) / page.fit_scale_y + page.viewbox[1];
        }
        content.add(x, y);
      };
      to_user(-g.bleed_left, -g.bleed_top);
      to_user(W + g.bleed_right, H + g.bleed_bottom);
    }
  }
  m = m.mul(page_matrix(page));
  cairo_save(cr.get());
  if (g.expanded) {
    cairo_translate(cr.get(), g.margin_left, g.margin_top);
    cairo_rectangle(cr.get(), -g.bleed_left, -g.bleed_top, W + g.bleed_left + g.bleed_right,
                    H + g.bleed_top + g.bleed_bottom);
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    cairo_clip(cr.get());
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_DEFAULT);
  }
  const svgscene::Mat3 pm = page_matrix(page);
  cairo_matrix_t cm{pm.a, pm.b, pm.c, pm.d, pm.e, pm.f};
  cairo_transform(cr.get(), &cm);
  {
    svgscene::CairoCanvas canvas(cr.get());
    const svgscene::RenderStats s = renderer.render_full(&canvas, content);
    if (stats != nullptr) *stats = s;
  }
  cairo_restore(cr.get());
  int count = 0;
  if (p.hyperlinks) {
    for (LinkArea& a : collect_links(page.doc.root, *page.root)) {
      svgscene::Rect r;
      add_box(r, a.rect, m);
      // Page space (y down) to PDF space (y up).
      links.areas.push_back(LinkArea{svgscene::Rect{r.x0, ph - r.y1, r.x1, ph - r.y0}, a.target});
      ++count;
    }
  }
  links.page_height = ph;
  if (draw_marks && g.trim_marks) {
    const double L = g.margin_left, T = g.margin_top, R = L + W, B = T + H;
    const double dl = std::max(g.bleed_left, 6.0), dr = std::max(g.bleed_right, 6.0);
    const double dt = std::max(g.bleed_top, 6.0), db = std::max(g.bleed_bottom, 6.0);
    cairo_t* c = cr.get();
    cairo_set_source_rgba(c, 0, 0, 0, 1);
    cairo_set_line_width(c, 0.25);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
    auto seg = [c](double x0, double y0, double x1, double y1) {
      cairo_move_to(c, x0, y0);
      cairo_line_to(c, x1, y1);
    };
    for (double y : {T, B}) {
      seg(L - dl - 18, y, L - dl, y);
      seg(R + dr, y, R + dr + 18, y);
    }
    for (double x : {L, R}) {
      seg(x, T - dt - 18, x, T - dt);
      seg(x, B + db, x, B + db + 18);
    }
    cairo_stroke(c);
  }
  cairo_show_page(cr.get());
  return count;
}

bool finish_document(PdfDocument& doc, std::string* error) {
  cairo_surface_finish(doc.surface.get());
  const cairo_status_t st = cairo_surface_status(doc.surface.get());
  doc.surface.reset();
  if (st != CAIRO_STATUS_SUCCESS) {
    set_error(error, std::string("PDF drawing failed: ") + cairo_status_to_string(st));
    return false;
  }
  return true;
}

// ---- the normalising pass ----

std::string deflate_level(const std::string& in, int level) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(in.data()), static_cast<uLong>(in.size()),
                level) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

// Makes an indirect non-stream value direct (a copy), recursively; unchanged when it holds a
// stream.
QPDFObjectHandle direct_copy(QPDFObjectHandle h) {
  if (!h.isIndirect() || h.isStream()) return h;
  QPDFObjectHandle copy = h.shallowCopy();
  try {
    copy.makeDirect();
  } catch (const std::exception&) {
    return h;
  }
  return copy;
}

// Rewrites cairo's file into the layout the later passes read: objects 1..N, direct lengths,
// direct page resources and shading functions, a classic cross-reference table, the link
// annotations, no dates unless asked, the compression level applied.
bool normalise_pdf(std::string& bytes, const PdfParams& p, bool stamp_dates,
                   const std::vector<PageLinks>& links, std::string* error) {
  try {
    QPDF q;
    q.setSuppressWarnings(true);
    q.processMemoryFile("export", bytes.data(), bytes.size());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
      QPDFObjectHandle page = pages[i].getObjectHandle();
      if (page.hasKey("/Resources")) {
        QPDFObjectHandle res = page.getKey("/Resources");
        if (res.isIndirect() && res.isDictionary()) res = res.shallowCopy();
        if (res.isDictionary() && res.hasKey("/ColorSpace")) {
          QPDFObjectHandle cs = res.getKey("/ColorSpace");
          if (cs.isIndirect() && cs.isDictionary()) res.replaceKey("/ColorSpace", cs.shallowCopy());
        }
        page.replaceKey("/Resources", res);
      }
      if (i < links.size() && !links[i].areas.empty()) {
        QPDFObjectHandle annots =
            page.hasKey("/Annots") ? page.getKey("/Annots") : QPDFObjectHandle::newArray();
        if (!annots.isArray()) annots = QPDFObjectHandle::newArray();
        for (const LinkArea& a : links[i].areas) {
          QPDFObjectHandle annot = QPDFObjectHandle::newDictionary();
          annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
          annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
          annot.replaceKey("/Rect", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                        QPDFObjectHandle::newReal(a.rect.x0, 4),
                                        QPDFObjectHandle::newReal(a.rect.y0, 4),
                                        QPDFObjectHandle::newReal(a.rect.x1, 4),
                                        QPDFObjectHandle::newReal(a.rect.y1, 4)}));
          annot.replaceKey("/Border", QPDFObjectHandle::parse("[0 0 0]"));
          QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
          action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
          action.replaceKey("/URI", QPDFObjectHandle::newString(a.target));
          annot.replaceKey("/A", action);
          annots.appendItem(q.makeIndirectObject(annot));
        }
        page.replaceKey("/Annots", annots);
      }
    }
    // Shadings and their functions written inline.
    for (QPDFObjectHandle obj : q.getAllObjects()) {
      QPDFObjectHandle dict = obj.isStream() ? obj.getDict() : obj;
      if (!dict.isDictionary()) continue;
      if (dict.hasKey("/Shading")) {
        QPDFObjectHandle sh = dict.getKey("/Shading");
        if (sh.isIndirect() && sh.isDictionary()) dict.replaceKey("/Shading", direct_copy(sh));
      }
      if (dict.hasKey("/ShadingType") && dict.hasKey("/Function"))
        dict.replaceKey("/Function", direct_copy(dict.getKey("/Function")));
      if (dict.hasKey("/Shading")) {
        QPDFObjectHandle sh = dict.getKey("/Shading");
        if (sh.isDictionary() && !sh.isIndirect() && sh.hasKey("/Function"))
          sh.replaceKey("/Function", direct_copy(sh.getKey("/Function")));
      }
    }
    QPDFObjectHandle trailer = q.getTrailer();
    if (!stamp_dates && trailer.hasKey("/Info")) {
      QPDFObjectHandle info = trailer.getKey("/Info");
      if (info.isDictionary()) {
        info.removeKey("/CreationDate");
        info.removeKey("/ModDate");
      }
    }
    const int level = p.compression_level;
    const bool own_level = level == 1 || level == 6 || level == 9;
    if (own_level) {
      for (QPDFObjectHandle obj : q.getAllObjects()) {
        if (!obj.isStream()) continue;
        QPDFObjectHandle d = obj.getDict();
        if (d.hasKey("/DecodeParms") || !d.getKey("/Filter").isNameAndEquals("/FlateDecode"))
          continue;
        std::shared_ptr<Buffer> data = obj.getStreamData(qpdf_dl_generalized);
        std::string raw(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        std::string packed = deflate_level(raw, level);
        if (packed.empty() && !raw.empty()) continue;
        obj.replaceStreamData(packed, QPDFObjectHandle::newName("/FlateDecode"),
                              QPDFObjectHandle::newNull());
      }
    }
    QPDFWriter w(q);
    w.setOutputMemory();
    w.setObjectStreamMode(qpdf_o_disable);
    w.setLinearization(false);
    if (level == 0) {
      w.setCompressStreams(false);
      w.setDecodeLevel(qpdf_dl_generalized);
    } else {
      w.setCompressStreams(!own_level);
      w.setDecodeLevel(qpdf_dl_none);
    }
    w.setDeterministicID(true);
    w.write();
    std::shared_ptr<Buffer> out = w.getBufferSharedPointer();
    bytes.assign(reinterpret_cast<const char*>(out->getBuffer()), out->getSize());
    return true;
  } catch (const std::exception& e) {
    set_error(error, std::string("PDF normalising failed: ") + e.what());
    return false;
  }
}

// Boxes for a single-page file: trim and bleed in PDF coordinates.
void page_boxes(const PageGeometry& g, double W, double H, double* trim, double* bleed) {
  trim[0] = g.margin_left;
  trim[1] = g.margin_bottom;
  trim[2] = g.margin_left + W;
  trim[3] = g.margin_bottom + H;
  bleed[0] = g.margin_left - g.bleed_left;
  bleed[1] = g.margin_bottom - g.bleed_bottom;
  bleed[2] = g.margin_left + W + g.bleed_right;
  bleed[3] = g.margin_bottom + H + g.bleed_top;
}

constexpr char kBoxesNotWritten[] = "page boxes not written";

void note_cmyk(int converted) {
  if (converted == 0)
    export_log("CMYK output asked, but no colour could be converted: the PDF stays in RGB");
}

}  // namespace

std::vector<LinkArea> collect_link_areas(const svgscene::Node& root) {
  return collect_links(root, root);
}

bool render_pdf(const std::string& svg, const std::string& base_directory, bool cmyk,
                bool normalize, std::string& out, svgscene::RenderStats* stats, double* page_width,
                double* page_height, int* cmyk_count, std::string* error) {
  return render_pdf_ex(svg, base_directory, cmyk, normalize, PdfParams{}, out, stats, page_width,
                       page_height, cmyk_count, nullptr, error);
}

bool render_pdf_ex(const std::string& svg, const std::string& base_directory, bool cmyk,
                   bool normalize, const PdfParams& params, std::string& out,
                   svgscene::RenderStats* stats, double* page_width, double* page_height,
                   int* cmyk_count, int* link_count, std::string* error) {
  const std::string text = normalize ? svgnorm::normalize(svg).text : svg;
  Prepared page;
  if (!prepare(text, page, error)) return false;
  const PageGeometry g = make_geometry(params);
  if (!page_size_ok(page, g, error)) return false;
  bool registration = params.trim_marks && cmyk;
  int converted = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    PdfDocument doc;
    if (!open_document(doc, params, error)) return false;
    std::vector<PageLinks> links(1);
    const int count =
        render_page(doc, page, base_directory, params, g, stats, !registration, links[0]);
    if (!finish_document(doc, error)) return false;
    if (!normalise_pdf(doc.bytes, params, doc.stamp_dates, links, error)) return false;
    std::string bytes = std::move(doc.bytes);
    if (cmyk) {
      bytes = apply_cmyk(bytes, svg, &converted);
      note_cmyk(converted);
    }
    if (g.expanded) {
      double trim[4], bleed[4];
      page_boxes(g, page.width, page.height, trim, bleed);
      if (!add_page_boxes(bytes, trim, bleed, registration)) {
        if (registration) {
          registration = false;
          continue;
        }
        set_error(error, kBoxesNotWritten);
      }
    }
    out = std::move(bytes);
    if (link_count != nullptr) *link_count = count;
    break;
  }
  if (cmyk_count != nullptr) *cmyk_count = cmyk ? converted : 0;
  if (page_width != nullptr) *page_width = page.width;
  if (page_height != nullptr) *page_height = page.height;
  return true;
}

bool render_pdf_pages(const std::vector<std::string>& svgs, const std::string& base_directory,
                      bool cmyk, bool normalize, const PdfParams& params, std::string& out,
                      int* pages, int* cmyk_count, int* link_count, std::string* error) {
  if (svgs.empty()) {
    set_error(error, "no pages");
    return false;
  }
  const PageGeometry g = make_geometry(params);
  bool registration = params.trim_marks && cmyk;
  for (int attempt = 0; attempt < 2; ++attempt) {
    PdfDocument doc;
    if (!open_document(doc, params, error)) return false;
    std::vector<PageLinks> links;
    int page_count = 0, links_total = 0;
    for (const std::string& svg : svgs) {
      const std::string text = normalize ? svgnorm::normalize(svg).text : svg;
      Prepared page;
      // The document is dropped unfinished.
      if (!prepare(text, page, error) || !page_size_ok(page, g, error)) return false;
      links.emplace_back();
      links_total +=
          render_page(doc, page, base_directory, params, g, nullptr, !registration, links.back());
      ++page_count;
    }
    if (!finish_document(doc, error)) return false;
    if (!normalise_pdf(doc.bytes, params, doc.stamp_dates, links, error)) return false;
    std::string bytes = std::move(doc.bytes);
    int converted = 0;
    if (cmyk) {
      // Every page's swatches count, not only the first page's.
      bytes = apply_cmyk_table(bytes, merge_swatch_tables(svgs), &converted);
      note_cmyk(converted);
    }
    if (g.expanded && !add_page_boxes_inset(bytes, g.margin_left, g.margin_bottom, g.margin_right,
                                            g.margin_top, g.bleed_left, g.bleed_bottom,
                                            g.bleed_right, g.bleed_top, registration)) {
      if (registration) {
        registration = false;
        continue;
      }
      set_error(error, kBoxesNotWritten);
    }
    out = std::move(bytes);
    if (pages != nullptr) *pages = page_count;
    if (cmyk_count != nullptr) *cmyk_count = converted;
    if (link_count != nullptr) *link_count = links_total;
    return true;
  }
  return false;
}

}  // namespace svgexport

// Small documents through the PNG, TIFF and PDF exports. The first byte picks the format and the
// options (bleed, trim marks, CMYK); the rest is the document. A PNG written must decode again at
// its stated size, and a PDF written must pass qpdf's own check (the file read, every stream
// decoded, every page's content parsed) without one warning.
#define POINTERHOLDER_TRANSITION 4
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>

#include "export/export_pdf.h"
#include "export/export_raster.h"
#include "image/image_decode.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

// What `qpdf --check` does, in process.
class IgnoreContent : public QPDFObjectHandle::ParserCallbacks {
 public:
  void handleObject(QPDFObjectHandle) override {}
  void handleEOF() override {}
};

// What is wrong with the file in qpdf's words; empty when nothing is.
std::string qpdf_check_problem(const std::string& pdf) {
  try {
    QPDF q;
    q.setSuppressWarnings(true);
    q.processMemoryFile("export", pdf.data(), pdf.size());
    if (q.isLinearized() && !q.checkLinearization()) return "bad linearization";
    QPDFWriter w(q);
    Pl_Discard discard;
    w.setOutputPipeline(&discard);
    w.setDecodeLevel(qpdf_dl_all);
    w.write();
    IgnoreContent callbacks;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages())
      page.parseContents(&callbacks);
    std::string problem;
    for (const QPDFExc& w : q.getWarnings()) problem += std::string(w.what()) + "\n";
    return problem;
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 8 * 1024) return 0;
  const unsigned options = data[0];
  const std::string svg(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string out, error;
  // Relative image references resolve in an empty folder.
  const std::string base = "/nonexistent-fenwa-fuzz";
  switch (options & 3) {
    case 0:
    case 1: {
      svgexport::RasterParams p;
      p.fit_width = p.fit_height = 48;
      p.normalize = true;
      p.png_density = true;
      p.opaque = options & 4;
      int w = 0, h = 0;
      if ((options & 3) == 0) {
        if (!svgexport::render_png(svg, base, p, out, nullptr, &w, &h, &error)) return 0;
        const svgscene::SharedImage back =
            svgscene::decode_image(reinterpret_cast<const unsigned char*>(out.data()), out.size());
        check(back && cairo_image_surface_get_width(back.get()) == w &&
                  cairo_image_surface_get_height(back.get()) == h,
              "the PNG decodes at its stated size");
      } else {
        svgexport::render_tiff(svg, base, p, out, nullptr, &w, &h, &error);
      }
      break;
    }
    default: {
      svgexport::PdfParams p;
      p.raster_dpi = 36;
      p.bleed_top = p.bleed_bottom = p.bleed_left = p.bleed_right = (options >> 4) * 3.0;
      p.trim_marks = options & 4;
      p.hyperlinks = true;
      const bool cmyk = options & 8;
      if (!svgexport::render_pdf_ex(svg, base, cmyk, true, p, out, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, &error))
        return 0;
      const std::string problem = qpdf_check_problem(out);
      if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
      check(problem.empty(), "the PDF passes qpdf's check");
    }
  }
  return 0;
}

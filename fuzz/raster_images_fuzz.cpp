// Placed-image inputs: the first byte picks the path, the rest are image bytes (wrapped as a data
// URI or written to a file) or a preserveAspectRatio text. No crash, hang or memory past the caps.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "raster/image_sampling.h"
#include "raster/image_trace.h"
#include "scene/base64.h"
#include "scene/reader.h"
#include "scene/shapes.h"
#include "scene/tree_helpers.h"

namespace {

// A valid 3 × 2 bitmap behind every preserveAspectRatio text.
const char kPixels[] =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAYAAACddGYaAAAAFElEQVR4nGP4z8DwHwgbQB"
    "QDMgcAeyoI+eLGsqMAAAAASUVORK5CYII=";

const std::string& scratch_path() {
  static const std::string path = "/tmp/fenwa_raster_fuzz_" + std::to_string(::getpid()) + ".img";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t selector = data[0] % 4;
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  using namespace svgscene;
  switch (selector) {
    case 0: {  // raw bytes as a data URI, through both decoders
      const std::string uri = "data:;base64," + base64_encode(body);
      (void)decode_data_uri_image(uri);
      (void)decode_image_href(uri, "");
      break;
    }
    case 1: {  // the text itself as a reference
      (void)decode_data_uri_image(body);
      (void)decode_image_href(body, "/tmp");
      break;
    }
    case 2: {  // bytes in a file
      if (FILE* f = std::fopen(scratch_path().c_str(), "wb")) {
        std::fwrite(body.data(), 1, body.size(), f);
        std::fclose(f);
        (void)decode_data_uri_image(scratch_path());
        (void)decode_image_href("file://" + scratch_path(), "");
      }
      break;
    }
    default: {  // preserveAspectRatio and sizes over a real bitmap, then a region sample
      Document doc = parse("<svg><image/></svg>");
      Node& image = doc.root.children[0].children[0];
      const std::size_t cut = body.find('|');
      const std::string par = body.substr(0, cut);
      image.attrs.push_back(Attr{" ", "preserveAspectRatio", true, '"', par, "", true});
      image.attrs.push_back(Attr{" ", "href", true, '"', kPixels, "", true});
      const std::string sizes = cut == std::string::npos ? "" : body.substr(cut + 1);
      image.attrs.push_back(Attr{" ", "width", true, '"', sizes.empty() ? "10" : sizes, "", true});
      image.attrs.push_back(Attr{" ", "height", true, '"', "7", "", true});
      const LocalPlacement local = image_local_placement(image, 3, 2);
      (void)local;
      const ImagePlacement pl = image_placement(doc.root, image, "");
      if (pl.ok)
        (void)image_average_in_region(doc.root, image, rect_to_path(-5, -5, 1e6, 20, 0, 0),
                                      (size & 1) != 0, static_cast<std::int32_t>(size), "");
      break;
    }
  }
  return 0;
}

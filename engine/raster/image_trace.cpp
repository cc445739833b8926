#include "raster/image_trace.h"

#include <cmath>
#include <cstring>
#include <new>

#include "image/image_decode.h"
#include "image/image_loader.h"
#include "raster/image_sampling.h"
#include "scene/node_builders.h"
#include "scene/reader.h"
#include "scene/transaction.h"
#include "scene/writer.h"
#include "trace/trace_api.h"

namespace svgscene {
namespace {

constexpr std::uint64_t kMaxTraceFileBytes = ImageLoadOptions{}.max_file_bytes;

DecodedImage fail(std::string error) {
  DecodedImage out;
  out.error = std::move(error);
  return out;
}

TraceOutput fail_trace(std::string error) {
  TraceOutput out;
  out.error = std::move(error);
  return out;
}

bool bad_rgba(const unsigned char* pixels, std::int32_t width, std::int32_t height) {
  return width <= 0 || height <= 0 || pixels == nullptr;
}

// Releases a text of the tracer library however the function returns.
struct TraceText {
  char* text = nullptr;
  ~TraceText() { trace_string_free(text); }
};

}  // namespace

DecodedImage decode_image_bytes(const unsigned char* data, std::size_t size) {
  if (data == nullptr || size == 0) return fail("empty data");
  ImageDecodeStatus status = ImageDecodeStatus::ok;
  const SharedImage img = decode_image(data, size, kMaxImagePixels, &status);
  switch (status) {
    case ImageDecodeStatus::ok:
      break;
    case ImageDecodeStatus::empty:
      return fail("empty data");
    case ImageDecodeStatus::unrecognised:
      return fail("CGImageSourceCreateWithData failed");
    case ImageDecodeStatus::damaged:
      return fail("no image frame");
    case ImageDecodeStatus::zero_size:
      return fail("zero-size image");
    case ImageDecodeStatus::too_large:
      return fail("CGBitmapContextCreate failed");
  }
  // Drawn premultiplied, then un-premultiplied (c × 255 / a): partly covered colour carries
  // that rounding, and fully transparent pixels become four zeros.
  DecodedImage out;
  if (!img || !unpremultiply_to_rgba(img.get(), out.pixels))
    return fail("CGBitmapContextCreate failed");
  out.ok = true;
  out.width = cairo_image_surface_get_width(img.get());
  out.height = cairo_image_surface_get_height(img.get());
  return out;
}

std::string read_whole_file(const std::string& path) {
  std::vector<unsigned char> bytes;
  try {
    if (!read_regular_file(path, kMaxTraceFileBytes, bytes)) return {};
  } catch (const std::bad_alloc&) {
    return {};
  }
  return std::string(bytes.begin(), bytes.end());
}

DecodedImage decode_image_file(const std::string& path) {
  std::vector<unsigned char> bytes;
  bool read = false;
  try {
    read =
        path.find('\0') == std::string::npos && read_regular_file(path, kMaxTraceFileBytes, bytes);
  } catch (const std::bad_alloc&) {
    read = false;
  }
  if (!read || bytes.empty()) return fail("cannot read " + path);
  return decode_image_bytes(bytes.data(), bytes.size());
}

DecodedImage decode_data_uri_image(std::string_view source) {
  if (source.substr(0, 5) != "data:") return decode_image_file(std::string(source));
  const std::size_t comma = source.find(',');
  if (comma == std::string_view::npos) return fail("malformed data URI");
  const std::string_view media = source.substr(5, comma - 5);
  if (media.find("base64") == std::string_view::npos)
    return fail("non-base64 data URI unsupported");
  const std::vector<unsigned char> bytes = decode_base64(source.substr(comma + 1));
  if (bytes.empty()) return fail("base64 decode failed");
  return decode_image_bytes(bytes.data(), bytes.size());
}

namespace {

std::string ten_digit_number(double v) { return format_js_number_digits(v, 10); }

}  // namespace

std::string trace_spec_json(const TraceParams& params) {
  const char* mode = params.mode == 1 ? "gray" : params.mode == 2 ? "bw" : "color";
  std::string out = "{\"mode\":\"";
  out += mode;
  out += "\",\"colors\":" + std::to_string(params.colors);
  out += ",\"ltres\":" + ten_digit_number(params.ltres);
  out += ",\"qtres\":" + ten_digit_number(params.qtres);
  out += ",\"pathomit\":" + std::to_string(params.pathomit);
  out += ",\"blur\":" + ten_digit_number(params.blur);
  out += '}';
  return out;
}

TraceOutput run_high_quality_tracer(const unsigned char* pixels, std::int32_t width,
                                    std::int32_t height, const TraceParams& params) {
  if (bad_rgba(pixels, width, height)) return fail_trace("empty RGBA");
  ClusterTraceOptions opt{};
  opt.black_white = params.mode == 2 ? 1 : 0;
  opt.hierarchy = params.hierarchy;
  opt.curve_mode = params.curveMode;
  opt.filter_speckle = params.filterSpeckle;
  opt.color_precision = params.colorPrecision;
  opt.layer_difference = params.layerDifference;
  opt.corner_threshold = params.cornerThreshold;
  opt.length_threshold = params.lengthThreshold;
  opt.max_iterations = params.maxIterations;
  opt.splice_threshold = params.spliceThreshold;
  opt.path_precision = params.pathPrecision;
  TraceText answer{trace_to_svg_text(pixels, width, height, &opt)};
  if (answer.text == nullptr) return fail_trace("the cluster tracer failed");
  TraceOutput out;
  out.svg = answer.text;
  if (out.svg.empty()) return fail_trace("the cluster tracer produced an empty SVG");
  out.ok = true;
  return out;
}

TraceOutput run_precise_tracer(const unsigned char* pixels, std::int32_t width, std::int32_t height,
                               const TraceParams& params) {
  if (bad_rgba(pixels, width, height)) return fail_trace("empty RGBA");
  TraceOptions opt;
  trace_options_init(&opt);
  opt.mode = params.mode == 2 ? 0u : params.mode == 1 ? 1u : 2u;
  opt.threshold = params.threshold;
  opt.colors = params.colors;
  opt.paths = params.paths;
  opt.corners = params.corners;
  opt.noise = params.noise;
  opt.overlapping = params.overlapping ? 1u : 0u;
  opt.ignore_white = params.ignoreWhite ? 1u : 0u;
  opt.snap_lines = params.snapLines ? 1u : 0u;
  opt.max_anchors = params.anchorLimit;
  TraceText error;
  TraceText answer{trace_image_checked(pixels, width, height, &opt, &error.text)};
  if (answer.text != nullptr) {
    TraceOutput out;
    out.svg = answer.text;
    if (out.svg.empty()) return fail_trace("the tracer produced an empty SVG");
    out.ok = true;
    return out;
  }
  return fail_trace(error.text != nullptr ? std::string(error.text) : "the tracer failed");
}

Node copy_subtree_without_ids(const Node& node) { return rebuilt_copy(node, CopyDrop::nothing); }

std::uint32_t count_path_elements(const Node& node) {
  std::uint32_t count = 0;
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && localName(n->tag) == "path") ++count;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return count;
}

TraceResult trace_selected_image(Scene& scene, std::uint64_t image, const TraceParams& params,
                                 const std::string& tracer_path, const std::string& driver_path) {
  TraceResult result;
  const Node* node = scene.find(image);
  if (node == nullptr || !node->is_element() || localName(node->tag) != "image") {
    result.error = "node is not an <image>";
    return result;
  }
  const std::string own_transform = node->attr("transform");
  const std::string href = node->href();
  if (href.empty()) {
    result.error = "image has no href";
    return result;
  }
  DecodedImage decoded = decode_data_uri_image(href);
  if (!decoded.ok) {
    result.error = "decode: " + decoded.error;
    return result;
  }
  // Same placement as drawing and sampling: preserveAspectRatio letterboxes the pixels.
  const LocalPlacement local = image_local_placement(*node, decoded.width, decoded.height);

  TraceOutput traced;
  if (params.engine == 2)
    traced = run_precise_tracer(decoded.pixels.data(), decoded.width, decoded.height, params);
  else if (params.engine == 1)
    traced = run_high_quality_tracer(decoded.pixels.data(), decoded.width, decoded.height, params);
  else
    traced = run_script_tracer(decoded.pixels.data(), decoded.width, decoded.height, params,
                               tracer_path, driver_path);
  decoded.pixels = {};
  if (!traced.ok) {
    result.error = "trace: " + traced.error;
    return result;
  }
  result.svg = std::move(traced.svg);

  const Document doc = parse(result.svg);
  const Node* svg = nullptr;
  for (const Node& c : doc.root.children)
    if (c.is_element() && localName(c.tag) == "svg") {
      svg = &c;
      break;
    }
  if (svg == nullptr) {
    result.error = "tracer produced no <svg>";
    return result;
  }

  // An image whose width or height is not positive is not drawn; its pixels still land in the
  // image's box the way the plain scale would put them.
  const double sx = local.ok ? local.matrix.a : node->num("width", 0) / decoded.width;
  const double sy = local.ok ? local.matrix.d : node->num("height", 0) / decoded.height;
  const double tx = local.ok ? local.matrix.e : node->num("x", 0);
  const double ty = local.ok ? local.matrix.f : node->num("y", 0);
  std::string placement = "translate(" + ten_digit_number(tx) + "," + ten_digit_number(ty) +
                          ") scale(" + ten_digit_number(sx) + "," + ten_digit_number(sy) + ")";
  const std::string transform = own_transform.empty() ? placement : own_transform + " " + placement;

  Node group = make_element("g", {{"transform", transform}});
  for (const Node& c : svg->children)
    if (c.is_element()) group.children.push_back(copy_subtree_without_ids(c));
  result.pathCount = count_path_elements(group);

  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!find_parent_and_index(scene.root(), image, parent, index)) {
    result.error = "image has no parent";
    return result;
  }
  Transaction edit = scene.begin("Convert to Vector", false);
  const std::uint64_t gid = edit.insert(parent, index, std::move(group));
  if (gid == 0) {
    scene.rollback(edit);
    result.error = "image has no parent";
    return result;
  }
  edit.remove(image);
  edit.set_selection({gid});
  scene.commit(edit);
  result.ok = true;
  result.group = gid;
  return result;
}

bool apply_trace_preset(std::string_view name, TraceParams& params) {
  const std::string text(name);
  TraceOptions opt;
  trace_options_init(&opt);
  if (trace_preset_options(text.c_str(), &opt) == 0) return false;
  params.engine = 2;
  params.mode = opt.mode == 0 ? 2 : opt.mode == 1 ? 1 : 0;
  params.threshold = opt.threshold;
  params.colors = opt.colors;
  params.paths = opt.paths;
  params.corners = opt.corners;
  params.noise = opt.noise;
  params.overlapping = opt.overlapping == 1;
  params.ignoreWhite = opt.ignore_white != 0;
  params.snapLines = opt.snap_lines != 0;
  return true;
}

std::vector<TracePreset> list_trace_presets() {
  std::vector<TracePreset> out;
  const std::int32_t count = trace_preset_count();
  for (std::int32_t i = 0; i < count; ++i) {
    char name[128];
    if (trace_preset_name(static_cast<std::uint32_t>(i), name, sizeof name) < 0) continue;
    TracePreset preset;
    preset.name = name;
    if (!apply_trace_preset(preset.name, preset.params)) continue;
    out.push_back(std::move(preset));
  }
  return out;
}

}  // namespace svgscene

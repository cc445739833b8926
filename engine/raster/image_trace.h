// "Convert to Vector": decoding an image into straight RGBA, running one of the three tracers
// (the script tracer over JavaScriptCore, the cluster tracer, the precise tracer) and replacing a
// placed image by the group of traced shapes in one undo step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

struct TraceParams {
  std::int32_t mode = 0;  // 0 colour, 1 grey levels, 2 black and white
  std::int32_t colors = 16;
  double ltres = 1.0;
  double qtres = 1.0;
  std::int32_t pathomit = 8;
  double blur = 0;
  std::int32_t engine = 0;  // 0 script, 1 cluster ("high quality"), 2 precise; others: script
  std::int32_t colorPrecision = 6;
  std::int32_t filterSpeckle = 4;
  std::int32_t cornerThreshold = 60;
  std::int32_t layerDifference = 16;
  std::int32_t spliceThreshold = 45;
  double lengthThreshold = 4.0;
  std::int32_t maxIterations = 10;
  std::int32_t pathPrecision = 8;
  std::uint8_t curveMode = 0;
  std::uint8_t hierarchy = 0;
  std::int32_t threshold = 128;
  double paths = 50;
  double corners = 75;
  std::int32_t noise = 25;
  bool overlapping = false;
  bool ignoreWhite = false;
  bool snapLines = false;
  std::int64_t anchorLimit = 2000000;  // below 1: no limit
};

struct DecodedImage {
  bool ok = false;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<unsigned char> pixels;  // straight RGBA rows from the top
  std::string error;
};

struct TraceOutput {
  bool ok = false;
  std::string svg;
  std::string error;
};

struct TraceResult {
  bool ok = false;
  std::uint64_t group = 0;
  std::uint32_t pathCount = 0;
  std::string svg;  // kept also when a later step fails
  std::string error;
};

struct TracePreset {
  std::string name;
  TraceParams params;
};

// Encoded bytes to straight RGBA. The failure texts say which step failed; a picture above the
// pixel caps is refused before pixel memory is taken ("CGBitmapContextCreate failed").
DecodedImage decode_image_bytes(const unsigned char* data, std::size_t size);
// The file's bytes when it is a regular file within the byte cap; empty otherwise. Devices, FIFOs
// and directories are refused without blocking.
std::string read_whole_file(const std::string& path);
DecodedImage decode_image_file(const std::string& path);
// A "data:" URI (case-sensitive scheme), or else a file path.
DecodedImage decode_data_uri_image(std::string_view source);

std::string trace_spec_json(const TraceParams& params);

TraceOutput run_script_tracer(const unsigned char* pixels, std::int32_t width, std::int32_t height,
                              const TraceParams& params, const std::string& tracer_path,
                              const std::string& driver_path);
TraceOutput run_high_quality_tracer(const unsigned char* pixels, std::int32_t width,
                                    std::int32_t height, const TraceParams& params);
TraceOutput run_precise_tracer(const unsigned char* pixels, std::int32_t width, std::int32_t height,
                               const TraceParams& params);

// Traces the image element `image` and puts the group of traced shapes in its place, in one
// transaction labelled "Convert to Vector" that also selects the group. A failure changes nothing.
TraceResult trace_selected_image(Scene& scene, std::uint64_t image, const TraceParams& params,
                                 const std::string& tracer_path, const std::string& driver_path);

std::vector<TracePreset> list_trace_presets();
// Fills the precise-tracer fields (and engine 2) from the named preset; false, untouched, when
// there is no such preset.
bool apply_trace_preset(std::string_view name, TraceParams& params);

// A deep copy in which every node id is 0, so that insertion hands out fresh ones.
Node copy_subtree_without_ids(const Node& node);
// Elements named "path" in the subtree, the node itself included.
std::uint32_t count_path_elements(const Node& node);

}  // namespace svgscene

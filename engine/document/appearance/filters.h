// Visual effects written as plain SVG filter markup: a "filter" element in defs, referenced by
// the element's "filter" attribute. Blur, drop shadow and feather share the helpers here. The
// *_filter builders edit inside the caller's transaction (live previews roll it back); the
// others own one undo step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

struct BlurResult {
  bool ok = false;
  std::uint64_t filter_nid = 0;
  std::uint64_t primitive_nid = 0;
  bool removed = false;
  std::string error;
};

struct FilterResult {
  bool ok = false;
  std::vector<std::uint64_t> filter_nids;
  std::string error;
};

struct DropShadowSpec {
  double dx = 0;
  double dy = 0;
  double blur = 0;
  std::string color;     // empty: "#000000"
  double opacity = 100;  // percent
  bool remove = false;
};

struct FeatherSpec {
  double radius = 0;
  bool remove = false;
};

// The id after the first "#" up to the next ")" (or the end); "" without "#".
std::string ref_fragment_id(std::string_view text);
// The first "filter" element anywhere in the document bearing the id; 0 for none or "".
std::uint64_t find_filter_by_id(const Scene& scene, std::string_view id);
// The first element child with that local name; 0 for none.
std::uint64_t find_child_by_name(const Node& node, std::string_view local_name);
// x, y, width, height of a filter region twice the element's size.
std::vector<std::pair<std::string, std::string>> filter_region_attrs();
struct ImageFilterSpec {
  bool grayscale = false;
  bool sepia = false;
  bool invert = false;
  double brightness = 0;  // clamped to -1..1
  double contrast = 0;    // clamped to -1..1
  double saturation = 0;  // clamped to -1..1
  double blur = 0;        // at least 0
  bool remove = false;
};

// Rounded to 8 significant digits, then the shortest text; "0" when not finite.
std::string format_filter_number(double value);
// Whether any element's "filter" attribute still refers to the id.
bool filter_referenced(const Scene& scene, std::string_view id);

// Blurs one element (deviation above 0) or takes its blur filter away; one undo step "Blur".
BlurResult set_blur(Scene& scene, std::uint64_t nid, const std::string& filter_id,
                    double std_deviation);

FilterResult drop_shadow_filter(Scene& scene, Transaction& tx,
                                const std::vector<std::uint64_t>& nids, const DropShadowSpec& spec,
                                const std::vector<std::string>& filter_ids);
FilterResult drop_shadow(Scene& scene, const std::vector<std::uint64_t>& nids,
                         const DropShadowSpec& spec, const std::vector<std::string>& filter_ids);

FilterResult feather_filter(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& nids,
                            const FeatherSpec& spec, const std::vector<std::string>& filter_ids);
FilterResult feather(Scene& scene, const std::vector<std::uint64_t>& nids, const FeatherSpec& spec,
                     const std::vector<std::string>& filter_ids);
// The feather filter the node refers to (one bearing a non-empty "data-fnwa-feather"), or 0.
std::uint64_t feather_filter_of(const Scene& scene, std::uint64_t nid);
// The node's feather radius; 0 when it has none or the recorded value is unusable.
double feather_radius(const Scene& scene, std::uint64_t nid);

// A chain of colour adjustments and a final blur per element, its settings recorded as JSON in
// "data-fnwa-imgfx"; neutral settings take the element's own chain away.
FilterResult image_filter_build(Scene& scene, Transaction& tx,
                                const std::vector<std::uint64_t>& nids, const ImageFilterSpec& spec,
                                const std::vector<std::string>& filter_ids);
// The "data-fnwa-imgfx" settings text of the node's own image-effect filter ("fnwa_imgfx_" and
// the node's id, referenced by its "filter"); "" when the node has no id or no such filter.
std::string image_filter_settings(const Scene& scene, std::uint64_t nid);
FilterResult image_filter(Scene& scene, const std::vector<std::uint64_t>& nids,
                          const ImageFilterSpec& spec, const std::vector<std::string>& filter_ids);

}  // namespace svgscene

// The links palette's rows: one per placed raster image, embedded or linked.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "scene/node.h"

namespace fenwa {

struct FNWALinkRow {
  std::uint64_t nid = 0;
  std::string id;
  std::string name;
  std::string link;
  std::int32_t w = 0;
  std::int32_t h = 0;
  bool preview = false;
  bool external = false;
  bool data = false;
  std::uint64_t key = 0;  // changes with the href; 0 without one

  bool operator==(const FNWALinkRow&) const = default;
};

// The text read whole as a decimal number, truncated toward zero; 0 for an empty text, leading
// white space, anything left over, a value that is not finite or beyond +-2000000000.
std::int32_t fnwa_whole_dimension(std::string_view text);
// The href as stored: "xlink:href", else "href"; empty when neither.
std::string fnwa_image_href(const svgscene::Node& image);
// Fingerprint of an href, never 0 for a non-empty one; 0 for an empty one.
std::uint64_t fnwa_href_key(std::string_view href);
// The row of an image element; `key` and `data` only with `fingerprint`.
FNWALinkRow fnwa_link_row(const svgscene::Node& image, bool fingerprint);
nlohmann::json fnwa_link_row_json(const FNWALinkRow& row);

}  // namespace fenwa

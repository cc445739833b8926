// Turns an image element's reference into a decoded picture: an embedded base64 "data:" URL, or a
// file ("file://" URL, absolute path, or a path relative to the document's folder).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/image_decode.h"

namespace svgscene {

// How far a reference may reach outside the document. Previews and exports of documents that are
// not trusted turn file references off.
struct ImageLoadOptions {
  bool allow_files = true;
  std::uint64_t max_file_bytes = 256ull * 1024 * 1024;
  std::uint64_t max_pixels = kMaxImagePixels;
};

// Reads a regular file of 1 to `cap` bytes into `out`; false otherwise. Opened without blocking so
// that a FIFO or device named by a document cannot stall the reader, and checked on the open
// descriptor, so a device, directory or over-long file is refused before anything is read.
bool read_regular_file(const std::string& path, std::uint64_t cap, std::vector<unsigned char>& out);

// Registers the picture decoders once per process; later calls do nothing. Safe from any thread.
void registerImageCodecs();

// True when the reference, after leading white space, starts with "data:" in any letter case.
bool is_data_url(std::string_view href);

// The bytes of a base64 text: white space and characters outside the alphabet are skipped, the
// first "=" ends it, leftover bits are dropped.
std::vector<unsigned char> decode_base64(std::string_view text);

// The file path a reference names: "file://" removed and its percent escapes decoded, a relative
// path joined to `base_directory`. Empty when the reference names no usable file: a relative path
// without a base directory (never the process's working directory), or an escape that decodes to
// a NUL byte.
std::string resolve_image_path(std::string_view href, std::string_view base_directory);

// The decoded picture, or null: empty reference, a data URL that is not base64, an empty payload,
// files switched off, a missing or non-regular file, a file above the size cap, unrecognised or
// undecodable data, a picture above the pixel cap.
SharedImage loadImageFromHref(std::string_view href, std::string_view base_directory,
                              const ImageLoadOptions& options = {});

}  // namespace svgscene

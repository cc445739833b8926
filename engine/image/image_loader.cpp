#include "image/image_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <mutex>

#include "scene/node.h"

namespace svgscene {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool read_regular_file(const std::string& path, std::uint64_t cap,
                       std::vector<unsigned char>& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<std::uint64_t>(st.st_size) > cap)
    return false;
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);  // a file that shrank meanwhile is read as far as it goes
  return got > 0;
}

void registerImageCodecs() {
  // The decoders are linked in and dispatched by their leading bytes; the once-flag keeps the
  // call cheap and thread-safe for callers that register before their first load.
  static std::once_flag once;
  std::call_once(once, [] {});
}

bool is_data_url(std::string_view href) {
  while (!href.empty() && std::isspace(static_cast<unsigned char>(href.front())))
    href.remove_prefix(1);
  return starts_with_nocase(href, "data:");
}

std::vector<unsigned char> decode_base64(std::string_view text) {
  std::vector<unsigned char> out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char ch : text) {
    int v;
    if (ch >= 'A' && ch <= 'Z')
      v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z')
      v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9')
      v = ch - '0' + 52;
    else if (ch == '+')
      v = 62;
    else if (ch == '/')
      v = 63;
    else if (ch == '=')
      break;
    else
      continue;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<unsigned char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

std::string resolve_image_path(std::string_view href, std::string_view base_directory) {
  href = trim(href);
  std::string path;
  if (starts_with_nocase(href, "file://")) {
    href.remove_prefix(7);
    path.reserve(href.size());
    for (std::size_t i = 0; i < href.size(); ++i) {
      if (href[i] == '%' && i + 2 < href.size() && hex_digit_value(href[i + 1]) >= 0 &&
          hex_digit_value(href[i + 2]) >= 0) {
        const char c =
            static_cast<char>(hex_digit_value(href[i + 1]) * 16 + hex_digit_value(href[i + 2]));
        if (c == '\0') return {};
        path.push_back(c);
        i += 2;
      } else {
        path.push_back(href[i]);
      }
    }
  } else {
    path.assign(href);
  }
  if (path.empty() || path.find('\0') != std::string::npos) return {};
  if (path.front() == '/') return path;
  if (base_directory.empty()) return {};
  std::string joined(base_directory);
  joined += '/';
  joined += path;
  return joined;
}

SharedImage loadImageFromHref(std::string_view href, std::string_view base_directory,
                              const ImageLoadOptions& options) {
  href = trim(href);
  if (href.empty()) return nullptr;
  registerImageCodecs();
  if (starts_with_nocase(href, "data:")) {
    const std::size_t comma = href.find(',');
    if (comma == std::string_view::npos) return nullptr;
    std::string header(href.substr(5, comma - 5));
    for (char& c : header) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (header.find("base64") == std::string::npos) return nullptr;
    const std::vector<unsigned char> bytes = decode_base64(href.substr(comma + 1));
    if (bytes.empty()) return nullptr;
    return decode_image(bytes.data(), bytes.size(), options.max_pixels);
  }
  if (!options.allow_files) return nullptr;
  const std::string path = resolve_image_path(href, base_directory);
  if (path.empty()) return nullptr;
  std::vector<unsigned char> bytes;
  if (!read_regular_file(path, options.max_file_bytes, bytes)) return nullptr;
  return decode_image(bytes.data(), bytes.size(), options.max_pixels);
}

}  // namespace svgscene

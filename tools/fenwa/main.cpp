// fenwa: the command-line face of the application's intents.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "scene/reader.h"
#include "scene/writer.h"

namespace {

constexpr const char* kUsage =
    "usage: fenwa info FILE\n"
    "  info   read an SVG document and report what the reader found, and whether writing it\n"
    "         back gives the same bytes\n";

// Reads a whole file, or says in one sentence why it cannot.
std::optional<std::string> read_file(const std::string& path, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = path + " is a folder, not a document.";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path + ": " + std::strerror(errno) + ".";
    return std::nullopt;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = "cannot read " + path + ".";
    return std::nullopt;
  }
  return buffer.str();
}

int run_info(const std::string& path) {
  std::string error;
  std::optional<std::string> text = read_file(path, error);
  if (!text) {
    std::cerr << "fenwa: " << error << "\n";
    return 1;
  }
  svgscene::Document doc = svgscene::parse(*text);
  const svgscene::ParseStats& s = doc.stats;
  std::cout << "file: " << path << "\n"
            << "bytes: " << text->size() << "\n"
            << "elements: " << s.elements << " (known " << s.known << ", passthrough "
            << s.passthrough << ")\n"
            << "text nodes: " << s.text_nodes << "\n"
            << "comments: " << s.comments << "\n"
            << "cdata sections: " << s.cdata << "\n"
            << "processing instructions: " << s.instructions << "\n"
            << "declarations: " << s.declarations << "\n"
            << "stray end tags: " << s.stray_end_tags << "\n"
            << "unclosed elements: " << s.unclosed << "\n";
  if (!s.passthrough_names.empty()) {
    std::cout << "passthrough elements:";
    for (std::size_t i = 0; i < s.passthrough_names.size(); ++i) {
      std::cout << " " << s.passthrough_names[i] << "=" << s.passthrough_counts[i];
    }
    std::cout << "\n";
  }
  bool same = svgscene::serialize(doc) == *text;
  std::cout << "round trip: " << (same ? "identical bytes" : "differs") << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kUsage;
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "info") {
    if (args.size() != 2) {
      std::cerr << "fenwa: info takes exactly one file.\n" << kUsage;
      return 2;
    }
    return run_info(args[1]);
  }
  std::cerr << "fenwa: unknown command '" << args[0] << "'.\n" << kUsage;
  return 2;
}

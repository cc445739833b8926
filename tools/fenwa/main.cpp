// fenwa: the command-line face of the application's intents.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "facade/area_text_measure.h"
#include "facade/export_command.h"
#include "facade/model.h"
#include "geometry/brushes/expand.h"
#include "render/scene_renderer.h"
#include "render/text_box_measure.h"
#include "scene/reader.h"
#include "scene/writer.h"
#include "svg/deliverable.h"
#include "text/editing/area_hyphenator.h"

namespace {

constexpr const char* kUsage =
    "usage: fenwa info FILE\n"
    "       fenwa --version\n"
    "       fenwa export FILE OUTPUT [options]\n"
    "  info     read an SVG document and report what the reader found, and whether writing it\n"
    "           back gives the same bytes\n"
    "  export   write the document in the format OUTPUT's extension names (.svg, .png, .tiff,\n"
    "           .pdf), or --format\n"
    "options of export:\n"
    "  --format F             svg, png, tiff or pdf, whatever OUTPUT's extension\n"
    "  --dpi N                png, tiff: pixels per inch, a user unit being a point (default 96)\n"
    "  --width N              png, tiff: the image's width in pixels\n"
    "  --height N             png, tiff: the image's height in pixels; with --width, the box the\n"
    "                         page is fitted into\n"
    "  --scale S              png, tiff: pixels per user unit\n"
    "  --bleed N              pdf: bleed on every side, in points\n"
    "  --marks                pdf: trim marks\n"
    "  --cmyk                 pdf: swatch colours as device CMYK\n"
    "  --decimals N           svg: round numbers to N decimals (1 to 6; 0 keeps them as written)\n"
    "  --minify               svg: drop what a renderer does not need\n"
    "  --styling MODE         svg: keep (style attributes as they are), attributes (presentation\n"
    "                         attributes) or classes (CSS classes)\n"
    "  --editor-data          svg: keep the editor's own data\n"
    "  --artboard N           the artboard to export, from 0 (default: the current one); a\n"
    "                         document without artboards exports its page\n";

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

bool write_file(const std::string& path, const std::string& bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot write " + path + ": " + std::strerror(errno) + ".";
    return false;
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    error = "cannot write " + path + ".";
    return false;
  }
  return true;
}

std::string extension_of(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

int fail(const std::string& sentence) {
  std::cerr << "fenwa: " << sentence << "\n";
  return 1;
}

int usage_error(const std::string& sentence) {
  std::cerr << "fenwa: " << sentence << "\n" << kUsage;
  return 2;
}

int run_export(const std::vector<std::string>& args) {
  if (fenwa::is_file_export_command(args)) {
    return fenwa::run_file_export_command(args, std::cout, std::cerr);
  }
  std::vector<std::string> files;
  std::string format;
  svgnorm::DeliverableOptions svg_options;
  svg_options.strip_editor_data = true;
  std::int64_t artboard = -1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--format") {
      if (!value(format)) return usage_error("--format needs a format.");
    } else if (a == "--decimals") {
      if (!value(v)) return usage_error("--decimals needs a number.");
      int n = -1;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc() || end != v.data() + v.size() || n < 0 || n > 6) {
        return usage_error("--decimals takes a whole number from 0 to 6.");
      }
      svg_options.decimals = n;
    } else if (a == "--minify") {
      svg_options.minify = true;
    } else if (a == "--styling") {
      if (!value(v)) return usage_error("--styling needs a mode.");
      if (v == "keep") {
        svg_options.styling = svgnorm::DeliverableStyling::keep_style;
      } else if (v == "attributes") {
        svg_options.styling = svgnorm::DeliverableStyling::presentation_attributes;
      } else if (v == "classes") {
        svg_options.styling = svgnorm::DeliverableStyling::css_classes;
      } else {
        return usage_error("--styling takes keep, attributes or classes.");
      }
    } else if (a == "--editor-data") {
      svg_options.strip_editor_data = false;
    } else if (a == "--artboard") {
      if (!value(v) || !fenwa::parse_artboard_index(v, artboard)) {
        return usage_error("--artboard takes a whole number, 0 or more.");
      }
    } else if (a.starts_with("--")) {
      return usage_error("unknown option " + a + ".");
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return usage_error("export takes a document and an output file.");
  const std::string& input = files[0];
  const std::string& output = files[1];
  if (format.empty()) format = extension_of(output);
  if (format != "svg") {
    return usage_error("cannot export to '" + format +
                       "': the formats are svg, png, tiff and pdf.");
  }

  std::string error;
  std::optional<std::string> text = read_file(input, error);
  if (!text) return fail(error);
  // Loaded as the editor loads it and written as the editor saves it, then made a deliverable.
  fenwa::FNWASkiaModel model;
  if (!model.loadMasterSVG(*text)) return fail("cannot load " + input + ".");
  if (svgscene::SceneRenderer::findSvgRoot(model.master()->root()) == nullptr) {
    return fail("cannot export " + input + ": it is not an SVG document (no <svg> element).");
  }
  std::string out;
  const std::size_t boards = model.masterArtboards().size();
  if (boards > 0) {
    // One artboard's deliverable, as the application writes it.
    const std::int64_t index = artboard >= 0 ? artboard : model.masterCurrentArtboardIndex();
    if (static_cast<std::uint64_t>(index) >= boards) {
      return fail(input + " has " + std::to_string(boards) + " artboard" +
                  (boards == 1 ? "" : "s") + "; there is no artboard " + std::to_string(index) +
                  ".");
    }
    const std::int64_t styling = static_cast<std::int64_t>(svg_options.styling);
    std::optional<std::string> deliverable = model.masterArtboardDeliverableSVG(
        index, !svg_options.strip_editor_data, svg_options.decimals, svg_options.minify, styling);
    if (!deliverable) return fail("cannot export artboard " + std::to_string(index) + ".");
    out = std::move(*deliverable);
  } else {
    if (artboard > 0) {
      return fail(input + " has no artboards; only --artboard 0 (its page) exists.");
    }
    std::optional<std::string> saved = model.serializeMasterForSave();
    if (!saved) return fail("cannot load " + input + ".");
    if (svg_options.strip_editor_data) {
      // Without the editor, brushed shapes would fall back to their plain strokes: draw them as
      // the paths of their pieces.
      svgscene::Document doc = svgscene::parse(*saved);
      if (svgscene::brushlib::brush_expand_document(doc.root) > 0)
        saved = svgscene::serialize(doc.root);
    }
    out = svgnorm::deliverable_svg_text(*saved, svg_options);
  }
  if (!write_file(output, out, error)) return fail(error);
  std::cout << "wrote " << output << " (" << out.size() << " bytes)\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Boxes of text elements come from the real text engine, as in the application.
  svgscene::install_canvas_text_box_measure();
  // Area text: the real measurer, and hyphenation in the user's language where a dictionary is
  // installed (else by the letter rule alone).
  svgscene::install_canvas_area_text_measure();
  // Shaped area text follows its frame shape, and wrapped text re-flows, at every commit.
  svgscene::install_canvas_area_text_commit_hooks();
  svgscene::install_area_hyphenator();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kUsage;
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version" || args[0] == "-v") {
    std::cout << "fenwa " << FENWA_VERSION << "\n";
    return 0;
  }
  const bool asks_help = args.size() == 2 && (args[1] == "--help" || args[1] == "-h") &&
                         (args[0] == "info" || args[0] == "export");
  if (asks_help) {
    std::cout << kUsage;
    return 0;
  }
  if (args[0] == "info") {
    if (args.size() != 2) {
      std::cerr << "fenwa: info takes exactly one file.\n" << kUsage;
      return 2;
    }
    return run_info(args[1]);
  }
  if (args[0] == "export") {
    return run_export(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  std::cerr << "fenwa: unknown command '" << args[0] << "'.\n" << kUsage;
  return 2;
}

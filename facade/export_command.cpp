#include "facade/export_command.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "export/export_pdf.h"
#include "export/export_raster.h"
#include "facade/model.h"
#include "render/scene_renderer.h"
#include "scene/writer.h"

namespace fenwa {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// "png", "tiff", "pdf" or empty.
std::string format_name(std::string_view format_or_path) {
  std::string f = lower(format_or_path);
  const std::size_t dot = f.rfind('.');
  const std::size_t slash = f.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    f = f.substr(dot + 1);
  if (f == "png") return "png";
  if (f == "tif" || f == "tiff") return "tiff";
  if (f == "pdf") return "pdf";
  return {};
}

bool read_number(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

bool read_file(const std::string& path, std::string& out, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = path + " is a folder, not a document.";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path + ": " + std::strerror(errno) + ".";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = "cannot read " + path + ".";
    return false;
  }
  out = buffer.str();
  return true;
}

bool option_takes_value(std::string_view a) {
  return a == "--format" || a == "--dpi" || a == "--bleed" || a == "--width" || a == "--height" ||
         a == "--scale" || a == "--artboard" || a == "--decimals" || a == "--styling";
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

}  // namespace

bool parse_artboard_index(std::string_view text, std::int64_t& index) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || v < 0) {
    return false;
  }
  index = v;
  return true;
}

bool is_file_export_format(std::string_view format_or_path) {
  return !format_name(format_or_path).empty();
}

bool parse_file_export_options(const std::vector<std::string>& args, FileExportRequest& request,
                               std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool takes_value = option_takes_value(a);
    if (takes_value && i + 1 >= args.size()) {
      error = a + " needs a value.";
      return false;
    }
    if (a == "--format") {
      request.format = format_name(args[++i]);
      if (request.format.empty()) {
        error = "the format must be png, tiff or pdf, not " + args[i] + ".";
        return false;
      }
    } else if (a == "--dpi") {
      double v = 0;
      if (!read_number(args[++i], v) || v <= 0) {
        error = "the DPI must be a number above 0, not " + args[i] + ".";
        return false;
      }
      request.dpi = v;
    } else if (a == "--width" || a == "--height" || a == "--scale") {
      double v = 0;
      if (!read_number(args[++i], v) || v <= 0) {
        error = a.substr(2) + " must be a number above 0, not " + args[i] + ".";
        return false;
      }
      (a == "--width" ? request.width : a == "--height" ? request.height : request.scale) = v;
    } else if (a == "--bleed") {
      double v = 0;
      if (!read_number(args[++i], v) || v < 0) {
        error = "the bleed must be a number of points, 0 or more, not " + args[i] + ".";
        return false;
      }
      request.bleed = v;
    } else if (a == "--artboard") {
      if (!parse_artboard_index(args[++i], request.artboard)) {
        error = "the artboard must be a whole number, 0 or more, not " + args[i] + ".";
        return false;
      }
    } else if (a == "--marks") {
      request.marks = true;
    } else if (a == "--cmyk") {
      request.cmyk = true;
    } else {
      error = "unknown option " + a + ".";
      return false;
    }
  }
  return true;
}

std::string render_budget_note(const svgscene::RenderStats& stats) {
  std::vector<std::string> parts;
  auto count = [&](std::int32_t n, const char* one, const char* many) {
    if (n > 0) parts.push_back(std::to_string(n) + " " + (n == 1 ? one : many));
  };
  count(stats.use_budget_exceeded, "use, pattern, marker or mask over the render's instance budget",
        "uses, patterns, markers or masks over the render's instance budget");
  count(stats.use_cycles, "reference that loops back on itself",
        "references that loop back on themselves");
  count(stats.depth_exceeded, "element nested deeper than the renderer goes",
        "elements nested deeper than the renderer goes");
  if (parts.empty()) return {};
  std::string list = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i)
    list += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return "the document was drawn without " + list + ".";
}

bool run_file_export(const FileExportRequest& request, std::string& message,
                     std::string* budget_note) {
  if (budget_note != nullptr) budget_note->clear();
  const std::string format =
      request.format.empty() ? format_name(request.output) : format_name(request.format);
  if (format.empty()) {
    message = "cannot tell the format of " + request.output +
              ": name it .png, .tiff or .pdf, or "
              "pass --format.";
    return false;
  }
  std::string svg, error;
  if (!read_file(request.input, svg, error)) {
    message = error;
    return false;
  }
  // Loaded as the editor loads it (import passes, layers, lengths in user units), so the export
  // shows what the editor shows.
  {
    FNWASkiaModel model;
    if (!model.loadMasterSVG(svg)) {
      message = "cannot load " + request.input + ".";
      return false;
    }
    // Bytes without an svg element are refused before any format's own wording applies.
    if (svgscene::SceneRenderer::findSvgRoot(model.master()->root()) == nullptr) {
      message =
          "cannot export " + request.input + ": it is not an SVG document (no <svg> element).";
      return false;
    }
    std::optional<std::string> master;
    // With artboards, one artboard is exported: the whole document framed on it.
    const std::size_t boards = model.masterArtboards().size();
    if (boards > 0) {
      const std::int64_t index =
          request.artboard >= 0 ? request.artboard : model.masterCurrentArtboardIndex();
      if (static_cast<std::uint64_t>(index) >= boards) {
        message = request.input + " has " + std::to_string(boards) + " artboard" +
                  (boards == 1 ? "" : "s") + "; there is no artboard " + std::to_string(index) +
                  ".";
        return false;
      }
      master = model.masterArtboardExportSVG(index);
    } else if (request.artboard > 0) {
      message = request.input + " has no artboards; only --artboard 0 (its page) exists.";
      return false;
    } else {
      master = model.serializeMaster();
    }
    if (!master) {
      message = "cannot load " + request.input + ".";
      return false;
    }
    svg = std::move(*master);
  }
  // Relative image references resolve against the document's own folder.
  std::string base = std::filesystem::path(request.input).parent_path().string();
  if (base.empty()) base = ".";
  std::string bytes, detail;
  svgscene::RenderStats stats;
  if (format == "pdf") {
    svgexport::PdfParams p;
    p.bleed_top = p.bleed_bottom = p.bleed_left = p.bleed_right = request.bleed;
    p.trim_marks = request.marks;
    p.hyperlinks = true;
    double w = 0, h = 0;
    int converted = 0;
    if (!svgexport::render_pdf_ex(svg, base, request.cmyk, true, p, bytes, &stats, &w, &h,
                                  &converted, nullptr, &error)) {
      message = "cannot export " + request.input + ": " + error + ".";
      return false;
    }
    detail = "a " + svgscene::js_number_to_string(w) + " × " + svgscene::js_number_to_string(h) +
             " pt page";
    if (request.cmyk) detail += ", " + std::to_string(converted) + " colours converted to CMYK";
  } else {
    svgexport::RasterParams p;
    p.dpi = request.dpi;
    p.scale = request.scale;
    if (request.scale <= 0 && request.width > 0 && request.height > 0) {
      p.fit_width = request.width;
      p.fit_height = request.height;
    } else if (request.scale <= 0 && request.width > 0) {
      p.pixel_width = request.width;
    } else if (request.scale <= 0 && request.height > 0) {
      // A height alone is a fit box as wide as a raster may be: the height decides the scale.
      p.fit_width = 1e9;
      p.fit_height = request.height;
    }
    p.normalize = true;
    p.png_density = true;
    int w = 0, h = 0;
    const bool ok = format == "png"
                        ? svgexport::render_png(svg, base, p, bytes, &stats, &w, &h, &error)
                        : svgexport::render_tiff(svg, base, p, bytes, &stats, &w, &h, &error);
    if (!ok) {
      message = "cannot export " + request.input + ": " + error + ".";
      return false;
    }
    detail = std::to_string(w) + " × " + std::to_string(h) + " px";
    if (request.scale <= 0 && request.width <= 0 && request.height <= 0)
      detail += " at " + svgscene::js_number_to_string(request.dpi) + " DPI";
    error.clear();
  }
  std::string write_error;
  if (!write_file(request.output, bytes, write_error)) {
    message = write_error;
    return false;
  }
  message = "wrote " + request.output + " (" + detail + ")";
  if (!error.empty()) message += "; warning: " + error;
  if (budget_note != nullptr) *budget_note = render_budget_note(stats);
  return true;
}

namespace {

// Splits the command's arguments into the two files and the options.
void split_args(const std::vector<std::string>& args, std::vector<std::string>& files,
                std::vector<std::string>& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) == 0) {
      options.push_back(a);
      if (option_takes_value(a) && i + 1 < args.size()) options.push_back(args[++i]);
    } else {
      files.push_back(a);
    }
  }
}

}  // namespace

bool is_file_export_command(const std::vector<std::string>& args) {
  std::vector<std::string> files, options;
  split_args(args, files, options);
  for (std::size_t i = 0; i + 1 < options.size(); ++i)
    if (options[i] == "--format") return is_file_export_format(options[i + 1]);
  return files.size() == 2 && is_file_export_format(files[1]);
}

int run_file_export_command(const std::vector<std::string>& args, std::ostream& out,
                            std::ostream& err) {
  std::vector<std::string> files, options;
  split_args(args, files, options);
  if (files.size() != 2) {
    err << "fenwa: export takes a document and an output file.\n";
    return 2;
  }
  FileExportRequest request;
  request.input = files[0];
  request.output = files[1];
  std::string error;
  if (!parse_file_export_options(options, request, error)) {
    err << "fenwa: " << error << "\n";
    return 2;
  }
  std::string message, budget_note;
  if (!run_file_export(request, message, &budget_note)) {
    err << "fenwa: " << message << "\n";
    return 1;
  }
  if (!budget_note.empty()) err << "fenwa: warning: " << budget_note << "\n";
  out << message << "\n";
  return 0;
}

}  // namespace fenwa

// The command line's face of the export intent: a document file to PNG (with its DPI), TIFF or
// PDF (bleed, trim marks, CMYK), written next to nothing else than the output path given.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "render/scene_renderer.h"

namespace fenwa {

struct FileExportRequest {
  std::string input;   // SVG document
  std::string output;  // file to write
  std::string format;  // "png", "tiff" or "pdf"; empty: from the output's extension
  double dpi = 96;     // PNG and TIFF
  double width = 0;    // PNG and TIFF: pixel width; with `height`, a box the page is fitted into
  double height = 0;   // PNG and TIFF: pixel height; with `width`, the fit box
  double scale = 0;    // PNG and TIFF: pixels per user unit (before width and height count)
  double bleed = 0;    // PDF: on every side, in points
  bool marks = false;  // PDF: trim marks
  bool cmyk = false;   // PDF: swatch colours and simple gradients as device CMYK
  // The artboard to export; -1: the current one. A document without artboards exports its page.
  std::int64_t artboard = -1;
};

// True for the formats this command writes ("png", "tif", "tiff", "pdf"; any letter case), by
// format name or by an output path's extension.
bool is_file_export_format(std::string_view format_or_path);

// Reads the options that follow `fenwa export FILE OUTPUT`: --format F, --dpi N, --width N,
// --height N, --scale S, --bleed N, --marks, --cmyk, --artboard N. False with one sentence in
// `error` for anything else or a bad value.
bool parse_file_export_options(const std::vector<std::string>& args, FileExportRequest& request,
                               std::string& error);

// Exports and writes the file. True with a line saying where the file went (its size in pixels
// or pages) in `message`; false with the reason. A warning of a successful export is appended.
// When the drawing ran out of one of the renderer's budgets, the export still succeeds and
// `budget_note` (when given) receives one sentence saying what was left out; otherwise it is
// emptied.
bool run_file_export(const FileExportRequest& request, std::string& message,
                     std::string* budget_note = nullptr);

// One sentence naming what a render left undrawn because it exhausted the instance budget, met a
// reference cycle or went too deep; empty when it drew everything.
std::string render_budget_note(const svgscene::RenderStats& stats);

// Reads the artboard number of --artboard: a whole number, 0 or more. False for anything else.
bool parse_artboard_index(std::string_view text, std::int64_t& index);

// The arguments of `fenwa export` (after the word "export"): true when they ask for PNG, TIFF or
// PDF, by --format or by the output file's extension.
bool is_file_export_command(const std::vector<std::string>& args);

// The whole command: FILE OUTPUT in any place among the options. Prints "wrote ..." to `out`, or
// "fenwa: ..." to `err`, where a budget a successful export exhausted is also reported. Returns 0
// on success, 1 when the export failed, 2 for a usage error.
int run_file_export_command(const std::vector<std::string>& args, std::ostream& out,
                            std::ostream& err);

}  // namespace fenwa

// The editing session on one <text> element: the element read once into a flat model (UTF-8
// text, grapheme and line tables, one character style per grapheme, caret and anchor), edited
// there and written back into the document in one "Text" transaction per burst of edits.
//
// A session holds its scene by reference and commits through it when destroyed: sessions must
// die before their scene. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/scene.h"
#include "scene/transaction.h"
#include "text/editing/area_text.h"
#include "text/editing/char_styles.h"

namespace svgscene {

// The measured layout of one line of point text, handed back by the canvas.
struct TextMetrics {
  double top = 0;
  double height = 0;
  std::vector<double> caret_x;  // one more entry than graphemes: the x before each, then after

  static TextMetrics from_advances(double x0, double top, double height,
                                   const std::vector<double>& advances);
};

class TextEditor {
 public:
  using Measure = AreaMeasure;

  TextEditor(Scene& scene, std::uint64_t nid);
  ~TextEditor();
  TextEditor(const TextEditor&) = delete;
  TextEditor& operator=(const TextEditor&) = delete;

  // --- Session lifecycle
  void ensureSession();
  void end_session();

  // --- Reading the element
  void reloadFromModel();
  // Rereads the element; refused (false) while the session's transaction is open.
  bool resync_from_model();
  double pointLeading() const;

  // --- Grapheme and line tables
  void recomputeGraphemes();
  void recomputeLines();
  // Takes the canvas's cluster boundaries when they are valid (strictly increasing byte
  // offsets from 0 to the text size); the styles follow the new clusters.
  void set_grapheme_boundaries(const std::vector<std::size_t>& boundaries);
  std::size_t grapheme_count() const { return graphemes.empty() ? 0 : graphemes.size() - 1; }
  std::size_t byteOfGrapheme(std::size_t g) const;
  std::size_t graphemeOfByte(std::size_t byte) const;
  std::size_t u16OfGrapheme(std::size_t g) const;
  std::pair<std::size_t, std::size_t> line_span(std::size_t line) const;
  std::size_t line_of(std::size_t g) const;
  std::size_t column_of(std::size_t g) const;

  // --- Character styles
  void loadCharStyles();
  bool recoverAreaCharStylesFromRuns();
  bool has_char_styles() const;
  CharStyle char_style_at(std::size_t g) const;
  void spliceCharStyles(std::size_t pos, std::size_t removed, std::size_t inserted);
  std::string encodeCharStyles() const;

  // --- Editing (each opens the session's transaction and writes the content back)
  void insert_text(const std::string& utf8);
  void delete_selection();
  void delete_backward();
  void delete_forward();

  // --- Writing back (inside the open transaction)
  void writeContent();
  void writeAreaContent();

  // --- Character and paragraph style commands
  std::map<std::string, std::string> char_style_report(std::size_t a, std::size_t b) const;
  // Merges `style` into graphemes [a, b) and writes the text; true when something was written.
  bool apply_char_style(std::size_t a, std::size_t b, const CharStyle& style);
  bool preview_char_style(std::size_t a, std::size_t b, const CharStyle& style, Transaction& t);
  void end_char_style_preview();
  std::size_t paragraph_of(std::size_t g) const;
  std::map<std::string, std::string> para_style_report(std::size_t a, std::size_t b) const;

  // --- Area text: readers of any text element of the scene (not only the edited one)
  AreaAttrs readAreaAttrs(std::uint64_t text_nid) const;
  AreaFrame readAreaFrame(std::uint64_t text_nid) const;
  std::vector<AreaRect> readWrapExclusions(std::uint64_t text_nid) const;
  std::vector<std::vector<Point>> readAreaOutline(std::uint64_t text_nid,
                                                  const AreaFrame& frame) const;
  // The nid of the first element in document order whose id is `ref` (one leading '#'
  // dropped); 0 when there is none.
  std::uint64_t findByAttrId(std::string_view ref) const;

  Scene& scene;
  std::uint64_t nid = 0;
  bool editable = false;
  bool multi_line = false;
  bool is_area = false;
  bool on_path = false;
  std::uint64_t path_nid = 0;
  Measure measure;
  std::string text;
  std::vector<std::size_t> graphemes;    // byte offset of each grapheme, then the text size
  std::vector<std::size_t> line_starts;  // grapheme index of each line's start
  std::vector<CharStyle> char_styles;    // one per grapheme; empty: no character styles
  std::vector<CharStyle> char_styles_backup;
  bool preview_active = false;
  std::size_t anchor = 0;
  std::size_t caret = 0;
  double goal_x = 0;
  bool goal_x_valid = false;
  std::uint64_t text_node_nid = 0;
  std::optional<Transaction> tx;

 private:
  // Replaces the selection [min(anchor, caret), max) by `utf8` and writes the content back.
  void replace_range(std::size_t from, std::size_t to, const std::string& utf8);
  void normalize_char_styles();
  void merge_char_style(std::size_t from, std::size_t to, const CharStyle& style);
  // Appends the runs of text bytes [from, to) to `span`: character data for unstyled runs,
  // styled spans for the others (only when `styled`).
  void append_line_runs(Node& span, std::size_t from, std::size_t to, bool styled, bool point_order,
                        double font_size) const;
};

}  // namespace svgscene

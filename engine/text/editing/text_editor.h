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
#include "text/editing/area_layout.h"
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

// The measured lines of a multi-line point text, one per line of the editor's text.
struct MultiLineMetrics {
  std::vector<TextMetrics> lines;
};

// A caret line and a selection box of point text.
struct CaretRect {
  double x = 0;
  double y = 0;
  double h = 0;
};
struct SelectionRect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

// One laid-out line of a thread of frames; `line.start` and `line.end` are byte offsets into
// the editor's whole text.
struct AreaChainTspan {
  std::size_t frame = 0;  // index into AreaChainLayout::frames
  AreaTspan line;
};

// The editor's layout of the thread that starts at the edited text.
struct AreaChainLayout {
  std::vector<std::uint64_t> frames;
  std::vector<AreaFrame> frame_rects;
  std::vector<AreaAttrs> frame_attrs;
  std::vector<AreaChainTspan> tspans;
  bool overflow = false;
};

struct AreaCaretRect {
  double x = 0;
  double top = 0;
  double height = 0;
};
struct AreaChainCaretRect {
  std::uint64_t frame = 0;
  double x = 0;
  double top = 0;
  double height = 0;
};
struct AreaSelectionRect {
  double x = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};
struct AreaChainSelectionRect {
  std::uint64_t frame = 0;
  double x = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// The word-move class of the code point at byte `offset`: 0 word, 1 space (also past the end),
// 2 other ASCII.
int char_class_at(std::string_view text, std::size_t offset);

// One laid-out area line as stored: a tspan with the line's position, anchor and justification,
// holding `escaped_text` (already XML-escaped) when it is not empty.
Node make_area_tspan(const AreaTspan& line, const std::string& escaped_text);

// The pending character run of a styled area line.
struct AreaRunState {
  bool pending = false;
  std::string signature;
  std::string text;  // plain
  CharStyle style;
};
// Appends the pending run to `line` (a styled span, or character data when unstyled) and
// clears it; nothing when no run is pending.
void flush_area_run(Node& line, AreaRunState& run, double base_size);

// The character style of a whole text element for the character panel: its own style with
// every tspan run's overlaid; a key whose runs disagree reads kMixedMarker. Walks with an
// explicit stack.
std::map<std::string, std::string> text_element_style_report(const Node& text_element);

class TextEditor {
 public:
  enum class Dir { Left = 0, Right = 1, LineStart = 2, LineEnd = 3 };
  static constexpr int kExtend = 1;  // move flag: the anchor stays
  static constexpr int kByWord = 2;  // move flag: Left and Right go by word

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
  // Rereads the element after an outside change and clamps the selection; refused (false)
  // while the session's transaction is open; true when the text changed.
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
  // Rewrite the stored content inside the caller's transaction; refused while a session is
  // open.
  bool relayout_lines(Transaction& t);
  bool clear_char_style_keys(const std::vector<std::string>& keys, Transaction& t);
  // "upper", "lower", "title" or "sentence" over the selection, or the whole text.
  bool change_case(const std::string& name);

  // --- Writing back (inside the open transaction)
  void writeContent();
  void writeAreaContent();
  Node makeStyledAreaTspan(const AreaTspan& line) const;

  // --- Caret and selection (each move commits the open session first)
  void set_caret(std::size_t index);
  void select_range(std::size_t a, std::size_t b);
  void select_all();
  void move_caret(Dir dir, int flags);
  void move_line(bool down, int flags, const MultiLineMetrics& metrics);
  std::size_t hit_to_caret(double x, double y, const TextMetrics& metrics) const;
  std::size_t hit_to_caret(double x, double y, const MultiLineMetrics& metrics) const;
  std::size_t pickLine(double y, const MultiLineMetrics& metrics) const;
  CaretRect caret_rect(const TextMetrics& metrics) const;
  CaretRect caret_rect(const MultiLineMetrics& metrics) const;
  std::optional<SelectionRect> selection_rect(const TextMetrics& metrics) const;
  std::vector<SelectionRect> selection_rects(const MultiLineMetrics& metrics) const;

  // --- Area layout of the edited thread (read-only)
  AreaStyleHooks areaStyleHooks() const;
  double areaSpanAdv(std::size_t from, std::size_t to, const AreaFont& font) const;
  double areaSpanSize(std::size_t from, std::size_t to, const AreaFont& font) const;
  double chainSpanAdv(std::size_t frame, std::size_t from, std::size_t to,
                      const AreaFont& font) const;
  double chainSpanSize(std::size_t frame, std::size_t from, std::size_t to,
                       const AreaFont& font) const;
  AreaChainLayout chainLayout() const;
  std::vector<std::uint64_t> area_chain() const;
  bool area_overflow() const;
  bool area_chain_overflow(std::uint64_t* last_frame) const;

  // --- Area caret, selection and hit testing
  std::optional<AreaChainCaretRect> area_chain_caret_rect() const;
  std::optional<AreaCaretRect> area_caret_rect() const;
  std::vector<AreaChainSelectionRect> area_chain_selection_rects() const;
  std::vector<AreaSelectionRect> area_selection_rects() const;
  std::size_t area_hit_to_caret(double x, double y) const;
  std::size_t area_hit_to_caret_in(std::uint64_t frame, double x, double y) const;
  std::size_t areaColumnAt(const AreaTspan& line, double x, const AreaAttrs& attrs,
                           bool later) const;
  void move_area_line(bool down, int flags);

  // --- Character and paragraph style commands
  std::map<std::string, std::string> char_style_report(std::size_t a, std::size_t b) const;
  // Merges `style` into graphemes [a, b) and writes the text; true when something was written.
  bool apply_char_style(std::size_t a, std::size_t b, const CharStyle& style);
  bool preview_char_style(std::size_t a, std::size_t b, const CharStyle& style, Transaction& t);
  void end_char_style_preview();
  std::size_t paragraph_of(std::size_t g) const;
  std::map<std::string, std::string> para_style_report(std::size_t a, std::size_t b) const;
  // Sets the paragraph overrides ("align", "il", "ir", "ifi", "sb", "sa", "hy", "lead") of the
  // paragraphs graphemes a..b touch and rewrites the area content; false when refused.
  bool apply_para_style(std::size_t a, std::size_t b,
                        const std::map<std::string, std::string>& style);

  // --- Area frame geometry and fitting (each writer works inside the session and leaves it open)
  // Writes the frame box (sides below 1 become 1), moves a linked frame rectangle half a unit
  // inside it, and lays the text out again.
  void reflow_area_to(double x, double y, double w, double h);
  // The same recorded into `t`; refused (false) while a session is open, which it borrows.
  bool reflow_area_to_tx(Transaction& t, double x, double y, double w, double h);
  // A plain, unthreaded, single-row rectangle.
  bool area_can_fit() const;
  // The frame height that just holds the text, or -1.
  double area_fit_height() const;
  bool fit_area_to_content();
  bool can_fit_headline() const;
  // The font size at which the one-line text fills the frame's width, or -1.
  double headline_fit_size() const;
  bool fit_headline();
  // Re-flows the text into its own box inside `t`; refused (false) while a session is open.
  bool rewrap_tx(Transaction& t);

  // --- Area type options
  // A change to the frame's options; an absent field leaves its option as it is.
  struct AreaOptions {
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> inset;  // all four sides; ignored when any single side is given
    std::optional<double> inset_top;
    std::optional<double> inset_right;
    std::optional<double> inset_bottom;
    std::optional<double> inset_left;
    std::optional<std::string> valign;
    std::optional<std::string> first_baseline;
    std::optional<double> first_baseline_min;  // read only with first_baseline "fixed"
  };
  // The options as they stand.
  struct AreaOptionValues {
    double width = 1;
    double height = 1;
    double inset_top = 0;
    double inset_right = 0;
    double inset_bottom = 0;
    double inset_left = 0;
    std::string valign = "top";
    std::string first_baseline = "legacy";
    double first_baseline_min = 0;
  };
  AreaOptionValues area_options() const;
  // Writes the change as "Area Type Options" and lays the text out again; false when nothing
  // changed or the editor cannot edit.
  bool set_area_options(const AreaOptions& change);

  // --- Rebuilding a thread from what its frames store
  // Lays the chain that starts at `head` out again from the head's stored text and rewrites
  // every frame's stored text and lines into `t`. Needs only the measurer.
  void reflowChainFromAttrTx(std::uint64_t head, Transaction& t);
  // The same inside the open session; nothing without one.
  void reflowChainFromAttr(std::uint64_t head);

  // --- Threads of area frames
  // Which thread commands apply to a selection.
  struct ThreadCaps {
    bool create = false;
    bool release = false;
    bool remove = false;
  };
  static ThreadCaps thread_caps(const Scene& scene, const std::vector<std::uint64_t>& nids);
  // Each runs in one undo step of its own and commits it; false when refused.
  static bool thread_create_selection(Scene& scene, const std::vector<std::uint64_t>& nids,
                                      Measure measure);
  static bool thread_release_selection(Scene& scene, const std::vector<std::uint64_t>& nids,
                                       Measure measure);
  static bool thread_remove_selection(Scene& scene, const std::vector<std::uint64_t>& nids,
                                      Measure measure);
  // Threads free frames `nids` (the first is this editor's) in list order, merging their texts
  // into the head; the session is left open. Refused while a session is already open.
  bool thread_create(const std::vector<std::uint64_t>& nids);
  // The forms without a transaction open their own session (refused while one is open) and
  // leave it open on success.
  bool thread_link(std::uint64_t next, Transaction& t);
  bool thread_link(std::uint64_t next);
  bool thread_release(Transaction& t);
  bool thread_release();
  bool thread_remove(Transaction& t);
  bool thread_remove();

  // --- Text wrap
  struct WrapCaps {
    bool make = false;
    bool release = false;
  };
  static WrapCaps wrap_caps(const Scene& scene, const std::vector<std::uint64_t>& nids);
  // The area text whose wrap the selection belongs to; 0 for none.
  static std::uint64_t wrap_owner_text(const Scene& scene, const std::vector<std::uint64_t>& nids);
  // Makes this area text flow around `nids` (its own nid ignored); the session is left open.
  // Refused while a session is already open.
  bool wrap_make(const std::vector<std::uint64_t>& nids);
  // Releases the listed wrap objects, or all of them for an empty list; the session is left open.
  // Refused while a session is already open.
  bool wrap_release(const std::vector<std::uint64_t>& nids);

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
  // areaSpanAdv and areaSpanSize with the "any grapheme styled" test already made.
  double spanAdv(std::size_t from, std::size_t to, const AreaFont& font, bool styled) const;
  double spanSize(std::size_t from, std::size_t to, const AreaFont& font, bool styled) const;
  // The frames of the thread from the edited text on, each once; with `layout`, their boxes
  // and attributes too.
  std::vector<std::uint64_t> walk_chain(AreaChainLayout* layout) const;
  // Makes every code point one grapheme again (after canvas clusters), carrying styles, caret
  // and anchor over, so that edits count in the units the tables are rebuilt in.
  void to_code_point_units();
  // Erases graphemes [lo, hi) from the text and their styles, then rebuilds the tables.
  void erase_graphemes(std::size_t lo, std::size_t hi);
  // Lends `t` to the editor as its session for one writeContent.
  void write_in(Transaction& t);
  void normalize_char_styles();
  void merge_char_style(std::size_t from, std::size_t to, const CharStyle& style);
  // Appends the runs of text bytes [from, to) to `span`: character data for unstyled runs,
  // styled spans for the others (only when `styled`).
  void append_line_runs(Node& span, std::size_t from, std::size_t to, bool styled, bool point_order,
                        double font_size) const;
};

}  // namespace svgscene

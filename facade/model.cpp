#include "facade/model.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "document/appearance/length_normalize.h"
#include "document/artboard_writer.h"
#include "document/layer_load.h"
#include "facade/load_passes.h"
#include "facade/save_passes.h"
#include "geometry/corners/live_corner_edits.h"
#include "render/scene_renderer.h"
#include "scene/id_allocator.h"
#include "scene/svg_content.h"
#include "scene/writer.h"
#include "svg/normalize.h"

namespace fenwa {

using svgscene::Document;
using svgscene::Node;
using svgscene::Scene;

namespace {

// Models initialised in this process; each takes its revision range from it.
std::atomic<std::uint64_t> g_model_serial{0};

bool is_trim_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::optional<std::string> fnwa_trimmed_utf8(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string_view s = *text;
  while (!s.empty() && is_trim_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_trim_blank(s.back())) s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  return std::string(s);
}

void FNWASkiaModel::initializeClass() {
  // The process-wide hooks the model serves are installed here, once.
  svgscene::set_artboard_artwork_hook(&fnwa_artboard_artwork_hook);
}

FNWASkiaModel::FNWASkiaModel() {
  static std::once_flag once;
  std::call_once(once, &FNWASkiaModel::initializeClass);
  const std::uint64_t n = g_model_serial.fetch_add(1);
  linkRev_ = (n + 1) << 32;
  symRev_ = linkRev_;
}

FNWASkiaModel::~FNWASkiaModel() {
  retireMasterState();
  // The preview is dropped before the scene it edits.
  previewTx_.reset();
}

void FNWASkiaModel::retireMasterState() {
  if (master_) svgscene::unregister_indexed_scene(master_.get());
  thumbById_.clear();
  thumbFrameOf_.clear();
  thumbScene_ = nullptr;
  // A new master may be allocated where the old one was: its mask must never answer for it.
  genMaskScene_ = nullptr;
  genMaskNid_.clear();
  genMaskMarkup_.clear();
  abThumbDropRenderer();
  ++aiMasterEpoch_;
  kt5407Reset();
}

void FNWASkiaModel::discardMaster() {
  retireMasterState();
  previewTx_.reset();
  master_.reset();
}

// --- Current settings

void FNWASkiaModel::setCurrentShapePaintFill(std::optional<std::string_view> fill,
                                             std::optional<std::string_view> stroke) {
  if (auto f = fnwa_trimmed_utf8(fill)) curShapeFill_ = std::move(*f);
  if (auto s = fnwa_trimmed_utf8(stroke)) curShapeStroke_ = std::move(*s);
}

void FNWASkiaModel::setCurrentTextPaintFill(std::optional<std::string_view> fill,
                                            std::optional<std::string_view> stroke) {
  if (auto f = fnwa_trimmed_utf8(fill)) curTextFill_ = std::move(*f);
  if (auto s = fnwa_trimmed_utf8(stroke)) curTextStroke_ = std::move(*s);
}

void FNWASkiaModel::setCurrentShapeStrokeWidth(double width) {
  if (std::isfinite(width) && !(width < 0)) curShapeStrokeWidth_ = width;
}

void FNWASkiaModel::setCurrentShapeSides(std::int64_t sides) {
  if (sides >= 3 && sides <= 100) curShapeSides_ = static_cast<int>(sides);
}

void FNWASkiaModel::setCurrentShapeStarPoints(std::int64_t points) {
  if (points >= 3 && points <= 100) curShapeStarPoints_ = static_cast<int>(points);
}

void FNWASkiaModel::setCurrentTextFontFamily(std::optional<std::string_view> family) {
  if (family && !family->empty()) curTextFontFamily_ = std::string(*family);
}

void FNWASkiaModel::setCurrentTextFontSize(double size) {
  if (std::isfinite(size) && size > 0) curTextFontSize_ = size;
}

// --- Loading

namespace {

// One clean-up transaction: kept when the pass made edits, else rolled back.
template <class Pass>
void clean_up(Scene& scene, const char* label, Pass&& pass) {
  svgscene::Transaction tx = scene.begin(label, false);
  if (pass(tx) > 0) {
    scene.commit(tx);
  } else {
    scene.rollback(tx);
  }
}

}  // namespace

bool FNWASkiaModel::loadMasterSVG(std::optional<std::string_view> svg) {
  if (!svg) return false;
  try {
    std::string text(*svg);
    svgnorm::Options options;
    options.keep_style_sheets = true;
    options.keep_doctype = true;
    svgnorm::NormalizeResult normalized = svgnorm::normalize(text, options);
    if (!normalized.text.empty()) text = std::move(normalized.text);

    auto doc = std::make_unique<Document>(svgscene::parse(text));
    fnwa_import_passes(*doc);
    auto scene = std::make_unique<Scene>(std::move(*doc));

    // The old master goes, and with it any preview open on it.
    retireMasterState();
    previewTx_.reset();
    master_ = std::move(scene);
    Scene& master = *master_;
    svgscene::register_indexed_scene(&master);

    clean_up(master, "length-normalize",
             [&](svgscene::Transaction& tx) { return svgscene::tx_normalize_lengths(tx, master); });
    svgscene::IdAllocator ids(master.root());
    svgscene::identify_layers(master, [&ids] { return ids.next(); });
    clean_up(master, "corner-hygiene", [&](svgscene::Transaction& tx) {
      return svgscene::tx_drop_stale_corner_models(tx, master, master.root().nid);
    });
    master.reset();
    master.history.clean_mark = static_cast<std::int64_t>(master.history.cursor);
    return true;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::ingestSVG(std::optional<std::string_view> svg) {
  if (!svg) return false;
  try {
    doc_ = std::make_unique<Document>(svgscene::parse(*svg));
    return true;
  } catch (...) {
    return false;
  }
}

std::optional<std::string> FNWASkiaModel::roundTripSVG(std::optional<std::string_view> svg) const {
  if (!svg) return std::nullopt;
  try {
    return svgscene::serialize(svgscene::parse(*svg));
  } catch (...) {
    return std::nullopt;
  }
}

// --- Saving

std::optional<std::string> FNWASkiaModel::serializeMaster() const {
  if (!master_) return std::nullopt;
  try {
    return svgscene::serialize(master_->doc);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::serializeMasterForSave() const {
  if (!master_) return std::nullopt;
  try {
    Document copy = master_->doc;
    fnwa_save_passes(copy.root);
    return svgscene::serialize(copy);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterRootOpenTag() const {
  if (!master_) return std::nullopt;
  try {
    const Node* svg = svgscene::svg_content(master_->root());
    if (!svg) return std::nullopt;
    std::string out = "<" + svg->tag;
    for (const svgscene::Attr& a : svg->attrs) out += a.emit();
    out += svg->start_tail;
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

// --- Preview

svgscene::Transaction* FNWASkiaModel::openPreview(std::string_view label) {
  if (!master_) return nullptr;
  closePreview();
  previewTx_.emplace(master_->begin(std::string(label), true));
  return &*previewTx_;
}

void FNWASkiaModel::closePreview() {
  if (!previewTx_) return;
  if (master_ && previewTx_->is_open()) master_->rollback(*previewTx_);
  previewTx_.reset();
}

// --- Undo, redo and dirty state

namespace {

// The label as the Edit menu shows it.
std::string display_label(const std::string& label) {
  std::size_t b = 0;
  std::size_t e = label.size();
  while (b < e && static_cast<unsigned char>(label[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(label[e - 1]) <= 0x20) --e;
  if (b == e) return "Change";
  std::string out = label.substr(b, e - b);
  if (out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

}  // namespace

bool FNWASkiaModel::undo() {
  if (!master_ || master_->history.cursor == 0) return false;
  try {
    closePreview();
    master_->undo();
    return true;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::redo() {
  if (!master_ || master_->history.cursor >= master_->history.steps.size()) return false;
  try {
    closePreview();
    master_->redo();
    return true;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::canUndo() const { return master_ && master_->history.can_undo(); }

bool FNWASkiaModel::canRedo() const { return master_ && master_->history.can_redo(); }

std::string FNWASkiaModel::undoLabel() const {
  if (!canUndo()) return {};
  return display_label(master_->history.steps[master_->history.cursor - 1].label);
}

std::string FNWASkiaModel::redoLabel() const {
  if (!canRedo()) return {};
  return display_label(master_->history.steps[master_->history.cursor].label);
}

std::int64_t FNWASkiaModel::undoCursor() const {
  return master_ ? static_cast<std::int64_t>(master_->history.cursor) : 0;
}

std::int64_t FNWASkiaModel::masterRelabelStepsSinceCursor(std::int64_t cursor,
                                                          std::string_view label) {
  if (cursor < 0 || !master_ || label.empty()) return 0;
  try {
    return static_cast<std::int64_t>(
        master_->relabel_steps_since(static_cast<std::uint64_t>(cursor), std::string(label)));
  } catch (...) {
    return 0;
  }
}

std::int64_t FNWASkiaModel::masterMergeStepsSinceCursor(std::int64_t cursor,
                                                        std::string_view label) {
  if (cursor < 0 || !master_ || label.empty()) return 0;
  try {
    std::int64_t count = 0;
    while (master_->history.cursor > static_cast<std::uint64_t>(cursor) + 1) {
      if (!master_->merge_last_two_steps(std::string(label))) break;
      ++count;
    }
    return count;
  } catch (...) {
    return 0;
  }
}

bool FNWASkiaModel::isDirty() const {
  if (!master_) return false;
  const std::int64_t mark = master_->history.clean_mark;
  return mark < 0 || static_cast<std::uint64_t>(mark) != master_->history.cursor;
}

void FNWASkiaModel::markClean() {
  if (master_) master_->history.clean_mark = static_cast<std::int64_t>(master_->history.cursor);
}

void FNWASkiaModel::resetUndo() {
  if (master_) master_->reset();
}

}  // namespace fenwa

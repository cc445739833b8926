// FNWASkiaModel: the per-document model facade the application drives. It owns the document's
// master scene and what the facade keeps beside it (the open preview of a dialog, the current
// settings new objects take), turns SVG text into the master scene and back, and exposes the
// master's undo history and layers. Arguments and results are strings, numbers, node ids and
// JSON; no method throws, each reports failure by its result.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/appearance/swatch_edits.h"
#include "document/artboards.h"
#include "document/cutting/cutting_ops.h"
#include "document/review_sync.h"
#include "facade/artboard_thumbs.h"
#include "facade/layer_rows.h"
#include "facade/link_rows.h"
#include "facade/sym_rows.h"
#include "freehand/brush_placement.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {
class SceneRenderer;
}

namespace fenwa {

// The nid of the first layer (bottom-most first) whose name equals `name` byte for byte; 0 when
// none.
std::uint64_t fnwa_layer_nid_by_name(const svgscene::Node& root, std::string_view name);
// The layer a command works in: the requested layer, else the current one (never the guides
// layer), else the top-most layer other than the guides layer; 0 when there is none.
std::uint64_t fnwa_target_layer_nid(const svgscene::Node& root, std::string_view requested,
                                    std::string_view current);
// Spaces, tabs, line feeds and carriage returns trimmed; absent when nothing is left.
std::optional<std::string> fnwa_trimmed_utf8(std::optional<std::string_view> text);

// Moves or copies the artwork standing on carried artboards, inside the artboard edit's
// transaction. Installed once for the process.
void fnwa_artboard_artwork_hook(svgscene::Node& root, svgscene::Transaction& tx,
                                const std::vector<svgscene::ArtboardCarry>& carries);

// One operation of the review service as the comment merge reads it.
svgscene::CommentSyncOp comment_sync_op_from_json(const nlohmann::json& op);

class FNWASkiaModel {
 public:
  FNWASkiaModel();
  ~FNWASkiaModel();
  FNWASkiaModel(const FNWASkiaModel&) = delete;
  FNWASkiaModel& operator=(const FNWASkiaModel&) = delete;

  // --- Lifecycle
  bool hasMaster() const { return master_ != nullptr; }
  void discardMaster();
  // The master scene, for the facade's other families and the canvas; null without a master.
  svgscene::Scene* master() { return master_.get(); }
  const svgscene::Document* doc() const { return doc_.get(); }

  // --- Current settings of new objects
  void setCurrentShapePaintFill(std::optional<std::string_view> fill,
                                std::optional<std::string_view> stroke);
  void setCurrentTextPaintFill(std::optional<std::string_view> fill,
                               std::optional<std::string_view> stroke);
  void setCurrentShapeStrokeWidth(double width);
  std::optional<double> currentShapeStrokeWidth() const { return curShapeStrokeWidth_; }
  void setCurrentShapeSides(std::int64_t sides);
  void setCurrentShapeStarPoints(std::int64_t points);
  std::optional<int> currentShapeSides() const { return curShapeSides_; }
  std::optional<int> currentShapeStarPoints() const { return curShapeStarPoints_; }
  void setCurrentTextFontFamily(std::optional<std::string_view> family);
  const std::string& currentTextFontFamily() const { return curTextFontFamily_; }
  void setCurrentTextFontSize(double size);
  std::optional<double> currentTextFontSize() const { return curTextFontSize_; }
  const std::string& currentShapeFill() const { return curShapeFill_; }
  const std::string& currentShapeStroke() const { return curShapeStroke_; }
  const std::string& currentTextFill() const { return curTextFill_; }
  const std::string& currentTextStroke() const { return curTextStroke_; }

  // Revision numbers of the image and symbol rows; each model starts in its own range.
  std::uint64_t linkRev() const { return linkRev_; }
  std::uint64_t symRev() const { return symRev_; }

  // --- Loading and saving
  // Normalises, parses, runs the import passes and installs the result as the master with an
  // empty, clean history. False for no text (nothing changes) or when memory runs out.
  bool loadMasterSVG(std::optional<std::string_view> svg);
  // Keeps a parsed document beside the master (read by layersJSONWithCurrentLayer).
  bool ingestSVG(std::optional<std::string_view> svg);
  std::optional<std::string> roundTripSVG(std::optional<std::string_view> svg) const;
  // The master as it stands, editor data included.
  std::optional<std::string> serializeMaster() const;
  // The text written to the document file: a copy of the master through the save passes.
  std::optional<std::string> serializeMasterForSave() const;
  std::optional<std::string> masterRootOpenTag() const;

  // --- Preview of a dialog: one open transaction whose edits never reach the history
  // Rolls back a preview already open, then opens one; null without a master.
  svgscene::Transaction* openPreview(std::string_view label);
  svgscene::Transaction* preview() { return previewTx_ ? &*previewTx_ : nullptr; }
  // Rolls the open preview back and closes it.
  void closePreview();

  // --- Gradients. `target` "stroke" paints the stroke, any other text the fill; null fails.
  // `stops` is a json array (two or more) of {"offset","color","opacity"}; `params` may give
  // "startRadius", "endRadius" and "focusOffset" as numbers.
  bool masterSetGradient(const std::vector<std::string>& marks,
                         std::optional<std::string_view> target,
                         std::optional<std::string_view> kind, double angle,
                         std::optional<std::string_view> spread, const nlohmann::json& stops,
                         const nlohmann::json& params);
  // The same gradient in the "gradient-preview" transaction, without an undo step.
  bool masterSetGradientPreview(const std::vector<std::string>& marks,
                                std::optional<std::string_view> target,
                                std::optional<std::string_view> kind, double angle,
                                std::optional<std::string_view> spread, const nlohmann::json& stops,
                                const nlohmann::json& params);
  // Commits an open gradient or stop-colour preview as "Fill Color" or "Stroke Color": 1 when it
  // changed something, 2 when not; 0 when no such preview is open (any other preview stays).
  std::int64_t masterCommitGradientPreview(std::optional<std::string_view> target);
  void masterClearGradientPreview();
  // {"target","type","spreadMethod","stops",["angle"],[conical radii]} of the first node.
  std::optional<nlohmann::json> masterGetGradient(const std::vector<std::string>& marks,
                                                  std::optional<std::string_view> target);
  bool masterSetGradientStopColor(const std::vector<std::string>& marks,
                                  std::optional<std::string_view> target, std::int64_t stopIndex,
                                  std::optional<std::string_view> value);
  bool masterSetGradientStopColorPreview(const std::vector<std::string>& marks,
                                         std::optional<std::string_view> target,
                                         std::int64_t stopIndex,
                                         std::optional<std::string_view> value);

  // --- Mesh and diffusion fills. Rows and columns clamp to 1..20; `colors` is (rows + 1) lines
  // of (cols + 1) {"color","opacity"} corners, dropped as a whole when malformed.
  bool masterApplyMesh(const std::vector<std::string>& marks,
                       std::optional<std::string_view> target, std::int64_t rows, std::int64_t cols,
                       const nlohmann::json& colors);
  std::optional<nlohmann::json> masterGetMesh(const std::vector<std::string>& marks,
                                              std::optional<std::string_view> target);
  // `colors`: [{"index","color",["opacity"]}]; malformed entries are skipped, but a non-empty list
  // with none usable fails.
  bool masterApplyDiffusion(const std::vector<std::string>& marks,
                            std::optional<std::string_view> target, const nlohmann::json& colors);
  std::optional<nlohmann::json> masterGetDiffusion(const std::vector<std::string>& marks,
                                                   std::optional<std::string_view> target);
  bool masterSetDiffusionAnchor(const std::vector<std::string>& marks,
                                std::optional<std::string_view> target, std::int64_t index,
                                std::optional<std::string_view> css, std::optional<double> opacity);
  bool masterPaintDiffusionAnchors(const std::vector<std::string>& marks,
                                   std::optional<std::string_view> target,
                                   const nlohmann::json& indices,
                                   std::optional<std::string_view> css);
  bool masterSetMeshCorner(const std::vector<std::string>& marks,
                           std::optional<std::string_view> target, std::int64_t row,
                           std::int64_t col, std::optional<std::string_view> css,
                           std::optional<double> opacity);
  // The colour a new mesh starts from; "" when the first element has no box or no solid fill.
  std::string masterMeshSeedFill(const std::vector<std::string>& marks);

  // --- Pattern fills. Tile words: dots (also null or empty), stripes, stripes-v, stripes-h,
  // stripes-d, grid, crosshatch, checker, image.
  bool masterSetPattern(const std::vector<std::string>& marks,
                        std::optional<std::string_view> target,
                        std::optional<std::string_view> tile, std::optional<std::string_view> color,
                        std::optional<std::string_view> background, double size,
                        std::optional<std::string_view> href, double imageWidth,
                        double imageHeight);
  // `children`: [[tag, name, value, ...], ...] of plain shapes; any malformed child refuses all.
  bool masterSetPatternChildren(const nlohmann::json& children,
                                const std::vector<std::string>& marks,
                                std::optional<std::string_view> target, double cellW, double cellH,
                                std::optional<std::string_view> patternTransform);
  // A built-in tile's elements as markup, touching no document; null for an unknown word or a
  // size that is not a positive number.
  static std::optional<std::string> patternTileMarkup(std::optional<std::string_view> tile,
                                                      std::optional<std::string_view> color,
                                                      std::optional<std::string_view> background,
                                                      double size);

  // --- Swatches. Library and tombs are JSON texts ("[]" when empty or without a master).
  std::string masterSwatchGetLibrary();
  bool masterSwatchSetLibrary(std::optional<std::string_view> json, bool undoable = true);
  std::string masterSwatchGetTombs();
  bool masterSwatchSetTombs(std::optional<std::string_view> json);
  bool masterSwatchDeleteRefs(std::optional<std::string_view> swatchId);
  bool masterSwatchDeleteBatch(std::optional<std::string_view> library,
                               std::optional<std::string_view> tombs,
                               const std::vector<std::string>& ids);
  // {swatch id: uses}, brought up to date from the change log.
  nlohmann::json masterSwatchUsage();
  std::int64_t masterSwatchAutocreate(bool undoable = true);
  bool masterSwatchApply(const std::vector<std::string>& marks,
                         std::optional<std::string_view> target,
                         std::optional<std::string_view> swatchId,
                         std::optional<std::string_view> hex);
  // The number of linked paints; without `undoable` the recolouring is a "swatch-preview".
  std::int64_t masterSwatchUpdate(std::optional<std::string_view> swatchId,
                                  std::optional<std::string_view> hex, bool undoable);

  // --- Arrowheads. `pos` "start" or "mid", anything else the end; `type` one of the engine's
  // fourteen names or "none" (removes the marker).
  bool masterSetMarker(const std::vector<std::string>& marks, std::optional<std::string_view> pos,
                       std::optional<std::string_view> type, double scale);
  // All positions unless `pos` is exactly "start", "mid" or "end".
  bool masterSetMarkerScale(const std::vector<std::string>& marks, double percent,
                            std::optional<std::string_view> pos = std::nullopt);
  bool masterSetMarkerAlign(const std::vector<std::string>& marks,
                            std::optional<std::string_view> mode);
  bool masterSwapMarkers(const std::vector<std::string>& marks);

  // --- Filter effects; filter ids come from the elements' ids (an element without one fails).
  bool masterSetBlur(const std::vector<std::string>& marks, double stdDev);
  bool masterDropShadow(const std::vector<std::string>& marks, double dx, double dy, double blur,
                        std::optional<std::string_view> color, double opacity, bool remove);
  bool masterFeather(const std::vector<std::string>& marks, double radius, bool remove);
  bool masterImageFilter(const std::vector<std::string>& marks, bool grayscale, bool sepia,
                         bool invert, double brightness, double contrast, double saturation,
                         double blur, bool remove);
  double masterFeatherRadius(const std::vector<std::string>& marks);
  // {"active","grayscale","sepia","invert","brightness","contrast","saturation","blur"}.
  nlohmann::json masterGetImageFilter(const std::vector<std::string>& marks);
  bool masterDropShadowPreview(const std::vector<std::string>& marks, double dx, double dy,
                               double blur, std::optional<std::string_view> color, double opacity);
  bool masterFeatherPreview(const std::vector<std::string>& marks, double radius);
  bool masterImageFilterPreview(const std::vector<std::string>& marks, bool grayscale, bool sepia,
                                bool invert, double brightness, double contrast, double saturation,
                                double blur);
  void masterClearFilterPreview();

  // --- Edit Colors. True when a change was committed.
  bool masterAdjustColors(const std::vector<std::string>& marks, double hue, double sat,
                          double light, std::optional<std::string_view> label = std::nullopt);
  bool masterFilterColors(const std::vector<std::string>& marks, bool invert);
  // `axis` exactly "horizontal", "vertical" or "frontback"; needs three objects.
  bool masterBlendColors(const std::vector<std::string>& marks,
                         std::optional<std::string_view> axis);
  // {"frontback","horizontal","vertical"}: booleans.
  nlohmann::json masterBlendColorsCaps(const std::vector<std::string>& marks);

  // --- Undo, redo and dirty state
  bool undo();
  bool redo();
  bool canUndo() const;
  bool canRedo() const;
  std::string undoLabel() const;
  std::string redoLabel() const;
  std::int64_t undoCursor() const;
  std::int64_t masterRelabelStepsSinceCursor(std::int64_t cursor, std::string_view label);
  std::int64_t masterMergeStepsSinceCursor(std::int64_t cursor, std::string_view label);
  bool isDirty() const;
  void markClean();
  void resetUndo();

  // --- Layers (names are UTF-8; JSON results are texts)
  std::optional<std::string> layersJSONWithCurrentLayer(std::string_view current) const;
  std::optional<std::string> masterLayersJSONWithCurrentLayer(std::string_view current) const;
  std::optional<std::string> masterCurrentLayerName() const;
  const std::string& currentLayer() const { return currentLayer_; }
  bool masterSetCurrentLayer(std::optional<std::string_view> name);
  bool masterLayerCreate(std::string_view name);
  bool masterLayerDelete(std::optional<std::string_view> name);
  bool masterLayerRename(std::optional<std::string_view> name, std::string_view to);
  bool masterLayerSetVisible(std::optional<std::string_view> name, bool visible);
  bool masterLayerSetLocked(std::optional<std::string_view> name, bool locked);
  bool masterLayerSetColor(std::optional<std::string_view> name, std::string_view hex);
  bool masterLayerSetOptions(std::optional<std::string_view> name, std::string_view newName,
                             std::string_view hex, bool visible, bool locked);
  bool masterLayerMove(std::optional<std::string_view> name, std::int64_t delta);
  bool masterLayerClone(std::optional<std::string_view> name, std::string_view as);
  bool masterLayerMergeDown(std::optional<std::string_view> name);
  bool masterLayerMergeAll();
  bool masterLayersReverse();

  // --- Selection and document summaries
  void* masterSceneOpaquePtr() { return master_.get(); }
  // The "data-fnwa-nid" marks of the selected elements, in selection order.
  std::vector<std::string> masterSelectionNids() const;
  std::vector<std::uint64_t> masterNodeIdsForNids(const std::vector<std::string>& marks) const;
  std::optional<std::string> selectedPanelJSONWithPathEdit(bool pathEdit) const;
  std::optional<std::string> selectedPanelJSONForNids(const std::vector<std::string>& marks,
                                                      bool pathEdit) const;
  // {"objects": n, "layers": n}; {} without a master.
  nlohmann::json masterDocumentCounts() const;
  // [{"tag", "min", "def", "max", "hidden"}, ...] of the family at weight 400, upright.
  static nlohmann::json fontVariationAxes(std::optional<std::string_view> family);

  // --- Links palette: placed images
  // Every image row, when the rows changed since `revision`; null when they did not. The rows'
  // revision goes to `current` (when given) either way; on failure an empty list.
  std::optional<nlohmann::json> masterImageRowsAfterRevision(std::uint64_t revision,
                                                             std::uint64_t* current);
  // The image's href ("se:orig-href" first with `original`); "" without one; null for what is
  // not an image.
  std::optional<std::string> masterImageHrefForNode(std::uint64_t nid, bool original) const;
  // The href's bytes; null for what is not an image and for an image without href.
  std::optional<std::string> masterImageHrefDataForNode(std::uint64_t nid) const;

  // --- Hiding, locking, names and select-all (elements named by marks or by ids). Each edit is
  // one undo step and answers whether the document changed.
  bool masterHideSelection(const std::vector<std::string>& marks);
  bool masterShowAll();
  bool masterSetElementsVisible(const std::vector<std::string>& ids, bool visible);
  bool masterLockSelection(const std::vector<std::string>& marks);
  bool masterUnlockAll();
  bool masterSetElementsLocked(const std::vector<std::string>& ids, bool locked);
  bool masterSetElementName(std::string_view id, std::optional<std::string_view> name);
  // The marks of what select-all takes in the layer (stamping unmarked elements).
  std::vector<std::string> masterSelectAllNids(std::optional<std::string_view> layer);
  // The marks of what the Select menu's criterion picks among the direct children of visible,
  // unlocked layers, given the current marks (the scene's selection when they name nothing);
  // null without a master, for a null criterion or one that cannot be answered.
  std::optional<std::vector<std::string>> masterSelectAdvanced(
      std::optional<std::string_view> criterion, const std::vector<std::string>& currentNids);
  // The marks of the selectable elements with these ids, without repeats.
  std::vector<std::string> masterNidsForElementIds(const std::vector<std::string>& ids);

  // --- File > Import of an SVG file: one undo step "Import SVG"; the marks of what was placed
  // (the group named after the file when there were several elements); empty when nothing was.
  std::vector<std::string> masterImportSVGFile(std::string_view text, std::string_view name,
                                               std::optional<std::pair<double, double>> centerAt);

  // --- Guides (addressed by element id). Create, move, delete and clear leave an open preview
  // alone; making guides from the selection and releasing them end it first.
  bool masterCreateGuide(std::optional<std::string_view> orientation, double coord);
  bool masterMoveGuideId(std::optional<std::string_view> id, double coord);
  bool masterDeleteGuideId(std::optional<std::string_view> id);
  // How many elements became guides.
  std::int64_t masterMakeGuidesFromSelection(const std::vector<std::string>& marks);
  bool masterCanMakeGuides(const std::vector<std::string>& marks) const;
  bool masterClearGuides();
  // The marks of the page-wide lines the guides became; empty when none.
  std::vector<std::string> masterReleaseGuidesInLayer(std::optional<std::string_view> layer);

  // --- Symbols palette
  // Every symbol row, when the rows changed since `revision`; null when they did not. The rows'
  // revision goes to `current` (when given) either way; on failure an empty list.
  std::optional<nlohmann::json> masterSymbolRowsAfterRevision(std::uint64_t revision,
                                                              std::uint64_t* current);
  // A standalone SVG drawing the symbol; null for what is not a symbol with an id.
  std::optional<std::string> masterSymbolPreviewForNode(std::uint64_t nid);
  // Every attribute of the first symbol with that id, names as written; null when none.
  std::optional<nlohmann::json> masterSymbolAttributes(std::string_view id) const;
  // The previews of the document's mesh gradients as JSON; "{}" without any; null without a
  // master or on failure.
  std::optional<std::string> masterMeshPreviewsJSON() const;

  // --- Layers palette: object rows and thumbnails
  // The master scene's revision counter; 0 without a master.
  std::uint64_t masterGeneration() const;
  // Rises whenever the master is replaced or discarded: revisions compare only within an epoch.
  std::uint64_t masterEpoch() const { return aiMasterEpoch_; }
  // The artwork roots in document order: children of layers and loose top-level objects.
  std::vector<std::uint64_t> masterArtworkRootIds() const;
  // A self-contained SVG of the artwork roots changed since revision `since` (only new ones when
  // the change log no longer reaches back), framed to their bounds; "" when none; null without a
  // master or when nothing moved since.
  std::optional<std::string> masterAIResultSVGSinceGeneration(
      std::uint64_t since, const std::vector<std::uint64_t>& baseline) const;
  // Plain copies of every layer's object rows; null without a master or when building fails.
  std::shared_ptr<const FNWALayerRowsSnapshot> masterLayerObjectsSnapshot() const;
  std::optional<nlohmann::json> masterLayerObjects() const;
  // Self-contained SVG of an element or of a layer's content, with what it refers to; `meshes`
  // maps element ids to markup drawn over them. "" when larger than `maxBytes` (0 or less: no
  // limit) or, for a layer, without drawable content; null without a master or no such target.
  std::optional<std::string> masterLayerThumbSVGForElementId(std::string_view id,
                                                             const nlohmann::json& meshes,
                                                             std::int64_t maxBytes);
  std::optional<std::string> masterLayerThumbSVGForLayer(std::string_view name,
                                                         const nlohmann::json& meshes,
                                                         std::int64_t maxBytes);

  // --- Document settings and colours
  bool masterSetColorMode(std::optional<std::string_view> mode);
  std::string masterPageColor() const;
  bool masterSetPageColor(std::string_view color);
  std::string masterWorkspaceColor() const;
  bool masterSetWorkspaceColor(std::string_view color);
  std::string masterDocumentSetting(std::optional<std::string_view> key) const;
  // Keys (JSON object of strings) applied sorted; a nil label means "Document Setup".
  bool masterSetDocumentSettings(const nlohmann::json& settings,
                                 std::optional<std::string_view> label);
  nlohmann::json masterDocumentReview() const;
  bool masterSetDocumentReview(const nlohmann::json& review);
  // Refuses sizes that are not finite and above 0.
  bool masterSetResolution(double width, double height);
  bool masterSetRulerOrigin(double x, double y);
  std::pair<double, double> masterRulerOrigin() const;

  // --- Align and selection geometry (objects named by element marks)
  bool masterAlign(const std::vector<std::string>& marks, std::optional<std::string_view> code,
                   std::optional<std::string_view> relativeTo);
  std::optional<std::string> masterSelectionPageBox(const std::vector<std::string>& marks) const;
  std::optional<std::string> masterSelectionInkHalo(const std::vector<std::string>& marks) const;
  std::optional<std::string> masterLayerBBoxesJSON() const;
  std::optional<std::string> masterPageToSelection(const std::vector<std::string>& marks);
  // Gives unmarked drawables a fresh "data-fnwa-nid" (outside the history).
  void masterSeedUnmarkedNids();

  // --- Artboards
  nlohmann::json masterArtboards() const;
  std::int64_t masterCurrentArtboardIndex() const;
  bool masterAddArtboardRowLimit(double rowLimit);
  bool masterAddArtboardRectX(double x, double y, double width, double height);
  bool masterDuplicateArtboard(std::int64_t index);
  bool masterDeleteArtboard(std::int64_t index);
  bool masterRearrangeArtboardsLayout(std::int64_t layout, bool rightToLeft, std::int64_t count,
                                      double spacing, bool moveArtwork);
  bool masterRenameArtboard(std::int64_t index, std::optional<std::string_view> name);
  bool masterSetArtboardRect(std::int64_t index, double x, double y, double width, double height);
  bool masterApplyArtboardOptions(std::int64_t index, std::optional<std::string_view> name,
                                  double x, double y, double width, double height,
                                  std::optional<std::string_view> label);
  bool masterMoveArtboards(const std::vector<std::int64_t>& indices, double dx, double dy);
  bool masterDuplicateArtboards(const std::vector<std::int64_t>& indices, double dx, double dy);
  bool masterSetCurrentArtboard(std::int64_t index);
  bool masterMoveArtboard(std::int64_t index, std::int64_t delta);
  // The whole document framed on one artboard, editor data included.
  std::optional<std::string> masterArtboardExportSVG(std::int64_t index) const;
  // The clean deliverable of one artboard.
  std::optional<std::string> masterArtboardDeliverableSVG(std::int64_t index,
                                                          bool includeEditorData,
                                                          std::int64_t decimals = -1,
                                                          bool minify = false,
                                                          std::int64_t styling = 0) const;

  // --- Attribute edits (node-id arrays are JSON arrays of node-id strings; other elements and
  // other types resolve to nothing). Every edit first rolls an open preview back.
  bool masterChangeAttribute(const nlohmann::json& nids, std::optional<std::string_view> name,
                             double number);
  bool masterSetOpacity(const nlohmann::json& nids, double percent);
  bool masterSetStrokeAttr(const nlohmann::json& nids, std::optional<std::string_view> attr,
                           std::optional<std::string_view> value);
  bool masterSetBlendMode(const nlohmann::json& nids, std::optional<std::string_view> mode);
  bool masterSetStrokeAlign(const nlohmann::json& nids, std::optional<std::string_view> mode);
  bool masterSetKnockout(const nlohmann::json& nids, bool on);
  bool masterSetCornerRadius(const nlohmann::json& nids, double radius);
  bool masterSetNonScalingStroke(const nlohmann::json& nids, bool on);

  // --- Tool options
  void masterSetEyedropperOptionsFill(bool fill, bool stroke, bool strokeWeight, bool opacity,
                                      bool character);
  void masterSetPencilOptionsEditSelected(bool editSelected, double withinPx);
  void masterSetPencilPressureWidth(bool on);
  void masterSetPencilOpacityLink(bool linked, double amount);
  struct ToolOptions {
    bool edFill = true, edStroke = true, edStrokeWeight = true, edOpacity = true,
         edCharacter = true;
    bool pencilEditSelected = true;
    double pencilWithinPx = 12.0;
    bool pencilPressureWidth = true;
    bool pencilOpacityLinked = false;
    double pencilOpacityAmount = 1.0;
  };
  const ToolOptions& toolOptions() const { return tools_; }

  // --- Paint
  nlohmann::json masterPaintTargetNids(const nlohmann::json& nids, std::string_view family);
  nlohmann::json currentPaintForFamily(std::string_view family) const;
  bool masterSetColor(const nlohmann::json& nids, std::optional<std::string_view> target,
                      std::optional<std::string_view> value);
  bool masterSetDefaultPaints(const nlohmann::json& nids);
  bool masterSwitchPaint(const nlohmann::json& nids);
  // A live colour preview in the preview slot; refused (NO) for a colour no paint reads.
  bool masterSetColorPreview(const nlohmann::json& nids, std::optional<std::string_view> target,
                             std::optional<std::string_view> value);
  void masterClearColorPreview();

  // --- Ids and shapes
  std::int64_t masterEnsureElementIds();
  std::optional<std::string> masterCreateShape(std::optional<std::string_view> kind,
                                               std::optional<std::string_view> currentLayer,
                                               double x, double y, double w, double h);

  // --- Pathfinder
  nlohmann::json masterPathfinder(const nlohmann::json& nids, std::optional<std::string_view> op);
  nlohmann::json masterPathfinderEx(const nlohmann::json& nids, std::optional<std::string_view> op);
  bool masterLastPathfinderEmptied() const { return lastPathfinderEmptied_; }
  nlohmann::json masterPathfinderOperands() const;

  // --- Review comments
  nlohmann::json masterComments() const;
  std::string masterCommentArtboardAtX(double x, double y) const;
  std::optional<std::string> masterAddCommentOnArtboard(std::string_view artboard, double x,
                                                        double y, std::string_view author,
                                                        std::string_view created,
                                                        std::string_view body);
  bool masterSetCommentBody(std::string_view id, std::string_view body);
  std::optional<std::string> masterReplyToComment(std::string_view id, std::string_view author,
                                                  std::string_view created, std::string_view body);
  bool masterSetCommentResolved(std::string_view id, bool resolved);
  bool masterDeleteComment(std::string_view id);
  bool masterDeleteReply(std::int64_t index, std::string_view commentId);
  bool masterMoveComment(std::string_view id, double x, double y, std::string_view artboard);
  // Merges the review service's operations silently (no undo step); how many changed anything.
  std::int64_t masterSyncComments(const nlohmann::json& ops);
  std::vector<std::string> masterReviewIgnored() const;

  // --- Distortions, expand appearance, create outlines, hatch fills (model_distort.cpp);
  // selections and answers are element marks
  std::vector<std::string> masterPunkBloat(const std::vector<std::string>& marks, double amount);
  std::vector<std::string> masterTwirl(const std::vector<std::string>& marks, double angle);
  std::vector<std::string> masterZigZag(const std::vector<std::string>& marks, double size,
                                        std::int64_t ridges, bool smooth);
  std::vector<std::string> masterTweak(const std::vector<std::string>& marks, double h, double v,
                                       bool anchors, bool inCtrl, bool outCtrl, std::int64_t seed);
  std::vector<std::string> masterFreeDistort(const std::vector<std::string>& marks, double dx0,
                                             double dy0, double dx1, double dy1, double dx2,
                                             double dy2, double dx3, double dy3);
  std::vector<std::string> masterDistortEdit(const std::vector<std::string>& marks,
                                             const nlohmann::json& spec);
  // Keeps the "distort-preview" transaction open when the preview changed something.
  bool masterDistortPreview(const std::vector<std::string>& marks, const nlohmann::json& spec,
                            bool edit);
  std::optional<nlohmann::json> masterLiveDistort(const std::vector<std::string>& marks);
  bool masterCanExpandAppearance(const std::vector<std::string>& marks);
  std::vector<std::string> masterExpandAppearance(const std::vector<std::string>& marks);
  std::vector<std::string> masterCreateOutlines(const std::vector<std::string>& marks);
  std::vector<std::string> masterApplyHatchToSelection(const std::vector<std::string>& marks,
                                                       std::string_view hatchJSON);
  std::optional<std::string> masterHatchDefForSelection(const std::vector<std::string>& marks);
  std::vector<std::string> masterRemoveHatchFromSelection(const std::vector<std::string>& marks);
  // --- Conversions (model_conversions.cpp); selections and answers are element marks
  std::vector<std::string> masterConvertToPath(const std::vector<std::string>& marks);
  std::vector<std::string> masterResetBoundingBox(const std::vector<std::string>& marks);
  bool masterCanResetBoundingBox(const std::vector<std::string>& marks);
  std::vector<std::string> masterOutlineStroke(const std::vector<std::string>& marks);
  bool masterCanOutlineStroke(const std::vector<std::string>& marks);
  // A missing join is "miter".
  std::vector<std::string> masterOffsetPath(const std::vector<std::string>& marks, double dist,
                                            std::optional<std::string_view> join);
  bool masterCanOffsetPath(const std::vector<std::string>& marks);
  std::vector<std::string> masterExpandSelection(const std::vector<std::string>& marks,
                                                 bool outlineStroke);
  // A missing background counts as empty (white).
  bool masterFlattenTransparency(const std::vector<std::string>& marks,
                                 std::optional<std::string_view> background);
  bool masterCanFlattenTransparency(const std::vector<std::string>& marks);
  // --- Stacking, layer moves and distribution (model_structure.cpp); an area text and its frame
  // shape always go together
  bool masterZOrder(const std::vector<std::string>& marks, std::optional<std::string_view> op);
  bool masterReorder(const std::vector<std::string>& marks, bool up, std::int64_t steps);
  bool masterReorderElementId(std::string_view elementId, bool up, std::int64_t steps);
  bool masterMoveElementIds(const std::vector<std::string>& ids,
                            std::optional<std::string_view> layer);
  bool masterDistribute(const std::vector<std::string>& marks,
                        std::optional<std::string_view> type);
  // --- Compound paths, blends, crop marks, groups, clipping and symbols (model_structure.cpp)
  std::vector<std::string> masterCompoundMake(const std::vector<std::string>& marks);
  std::vector<std::string> masterCompoundRelease(const std::vector<std::string>& marks);
  std::vector<std::string> masterBlendMake(const std::vector<std::string>& marks,
                                           std::int64_t steps);
  std::vector<std::string> masterBlendSetSteps(const std::vector<std::string>& marks,
                                               std::int64_t steps);
  std::vector<std::string> masterBlendRelease(const std::vector<std::string>& marks);
  // {"make", "release", "steps"}.
  nlohmann::json masterBlendCaps(const std::vector<std::string>& marks);
  // The argument itself on success.
  std::vector<std::string> masterCropMarksMake(const std::vector<std::string>& marks);
  bool masterCropMarksRelease();
  // {"make", "release"}.
  nlohmann::json masterCropMarksCaps(const std::vector<std::string>& marks);
  // The group entered for editing in isolation; 0 leaves it.
  void masterSetIsolationContext(std::uint64_t nid) { isolationContext_ = nid; }
  std::vector<std::string> masterGroup(const std::vector<std::string>& marks,
                                       std::optional<std::string_view> currentLayer);
  std::vector<std::string> masterUngroup(const std::vector<std::string>& marks);
  std::vector<std::string> masterClipMake(const std::vector<std::string>& marks);
  std::vector<std::string> masterClipRelease(const std::vector<std::string>& marks);
  std::vector<std::string> masterSymbolCreate(const std::vector<std::string>& marks);
  // Out-pointers may be null; all false without a master.
  void masterClipCaps(const std::vector<std::string>& marks, bool* make, bool* release);
  void masterStructureCaps(const std::vector<std::string>& marks, bool* ungroup,
                           bool* ungroupClippedOnly, bool* compoundRelease);
  // --- Whole-path edits (model_path_edits.cpp); answers are element marks
  std::vector<std::string> masterJoinPaths(const std::vector<std::string>& marks);
  std::vector<std::string> masterJoinCloseOpenPath(const std::vector<std::string>& marks);
  // 0 nothing to join, 1 join two paths, 2 close one path.
  std::int64_t masterJoinMode(const std::vector<std::string>& marks);
  bool masterSmoothPaths(const std::vector<std::string>& marks);
  bool masterAddAnchorPoints(const std::vector<std::string>& marks);
  std::vector<std::string> masterSubdividePaths(const std::vector<std::string>& marks);
  std::vector<std::string> masterRoundCorners(const std::vector<std::string>& marks, double radius);
  // --- Path filters (model_path_filters.cpp): roughen, trim, hatch lines and stamps along paths
  std::vector<std::string> masterRoughen(const std::vector<std::string>& marks, double segLength,
                                         double deviation, std::uint32_t seed);
  std::vector<std::string> masterTrimPath(const std::vector<std::string>& marks, double start,
                                          double stop, bool complement);
  std::vector<std::string> masterHatchFill(const std::vector<std::string>& marks, double angle,
                                           double spacing, double lineWidth,
                                           std::optional<std::string_view> color);
  // Stamps 1-3 and styles 1-2 as given; anything else is 0.
  std::vector<std::string> masterPatternAlongPath(const std::vector<std::string>& marks,
                                                  std::int64_t stamp, double size, double spacing,
                                                  double phase, std::int64_t style);
  // --- Placed images (model_images.cpp): Convert to Vector, its presets, Object Mosaic
  // The application's resource folder; the script tracer's files lie under its "penmoor".
  static void setImageTraceResourceFolder(std::string folder);
  std::vector<std::string> masterTraceSelectedImage(
      const std::vector<std::string>& marks, std::int32_t mode, std::int32_t colors,
      std::int32_t pathomit, double blur, double ltres, double qtres, std::int32_t engine,
      std::int32_t colorPrecision, std::int32_t filterSpeckle, std::int32_t cornerThreshold,
      const nlohmann::json& options);
  static nlohmann::json imageTracePresets();
  std::optional<nlohmann::json> masterMosaicTarget(const std::vector<std::string>& marks);
  std::vector<std::string> masterObjectMosaic(const std::vector<std::string>& marks,
                                              std::int64_t tilesWide, std::int64_t tilesHigh,
                                              double spacingX, double spacingY, bool grayscale,
                                              bool deleteRaster);
  // --- Pattern generators (node ids as decimal text)
  static std::string masterGeneratorList();
  static std::optional<std::string> masterGeneratorPreview(std::string_view definition,
                                                           double width, double height);
  std::vector<std::string> masterGeneratorInsert(std::string_view definition, double x, double y,
                                                 double width, double height,
                                                 std::string_view replacing,
                                                 std::string_view label);
  std::optional<std::string> masterGeneratorDefForSelection(std::string_view nid) const;
  // The one selected object as a fill target: nid, x, y, w, h, shape, mask, count.
  std::optional<nlohmann::json> masterGeneratorObjectTargetForSelection(
      const std::vector<std::string>& nids) const;
  std::string masterGeneratorObjectMask(std::string_view nid);
  static std::optional<std::string> masterGeneratorPreview(std::string_view definition,
                                                           double width, double height,
                                                           std::string_view clip);
  std::vector<std::string> masterGeneratorFillObject(std::string_view definition,
                                                     std::string_view nid, std::string_view label);
  std::vector<std::string> masterGeneratorRefill(std::string_view definition, std::string_view nid,
                                                 std::string_view label);

  // --- Cutting tools. Track points are JSON arrays of [x, y] in document coordinates; entries
  // that are not two finite numbers are skipped. Each call ends an open preview first.
  std::vector<std::string> masterShapeBuilder(std::optional<std::string_view> region,
                                              const std::vector<std::string>& sources, bool remove,
                                              std::optional<std::string_view> paintFrom = {},
                                              std::optional<std::string_view> label = {});
  std::int64_t masterShapeBuilderOperands() const;
  bool masterEraseStroke(const nlohmann::json& points, double width = 0);
  bool masterPathErase(const nlohmann::json& points, double width,
                       const std::vector<std::string>& targets);
  bool masterKnifeCut(const nlohmann::json& points, const std::vector<std::string>& targets);

  // --- New paths and shapes: the nid string of the new element, or none.
  std::optional<std::string> masterCreatePath(std::optional<std::string_view> d,
                                              std::optional<std::string_view> layer, bool select);
  std::optional<std::string> masterPlaceShapePath(std::optional<std::string_view> d, double size,
                                                  double pageWidth, double pageHeight,
                                                  std::optional<std::string_view> layer);
  std::optional<std::string> masterCreateLine(std::optional<std::string_view> layer, double x1,
                                              double y1, double x2, double y2);
  std::optional<std::string> masterCreatePolygon(std::optional<std::string_view> layer, double cx,
                                                 double cy, double r, double rot);
  std::optional<std::string> masterCreatePolygon(std::optional<std::string_view> layer, double cx,
                                                 double cy, double r, std::int64_t sides,
                                                 double rot);
  std::optional<std::string> masterCreateStar(std::optional<std::string_view> layer, double cx,
                                              double cy, double r, double rot);
  std::optional<std::string> masterCreateStar(std::optional<std::string_view> layer, double cx,
                                              double cy, double r1, double r2,
                                              std::int64_t points, double rot);
  std::optional<std::string> masterCreateRoundedRect(std::optional<std::string_view> layer,
                                                     double x, double y, double w, double h,
                                                     double rx);

  // --- Spray and shaper. Spray options are a JSON object (width, density, dotWidth, ...; a
  // missing key, a value of another type or a number that is not finite keeps the default).
  std::optional<std::string> masterSprayStroke(const nlohmann::json& points,
                                               std::optional<std::string_view> layer);
  std::optional<std::string> masterSprayStroke(const nlohmann::json& points,
                                               std::optional<std::string_view> layer,
                                               double width);
  std::optional<std::string> masterSprayStroke(const nlohmann::json& points,
                                               std::optional<std::string_view> layer,
                                               const nlohmann::json& params);
  // kind: rect, ellipse, circle, polygon or line; geometry: attribute names and values in turn.
  std::optional<std::string> masterShaperCreate(std::optional<std::string_view> kind,
                                                const std::vector<std::string>& geometry);
  // --- Brushes and the pencil (model_brushes.cpp); selections and answers are element marks
  // The stamped brush the pencil and brush application use; anything but an object with a
  // non-empty "markup" clears it.
  void setActiveBrushJSON(std::string_view json);
  bool hasActiveBrush() const { return !brushMarkup_.empty(); }
  const std::string& activeBrushJSON() const { return brushJSON_; }
  const std::string& activeBrushId() const { return brushId_; }
  // A stamped-brush definition of the marked objects (the selection when none resolves); the
  // document is not changed.
  std::optional<std::string> masterDefineBrushJSON(const std::vector<std::string>& marks);
  // The same with symbol instances broken and texts outlined first, on a scratch copy.
  std::optional<std::string> masterDefinePatternJSON(const std::vector<std::string>& marks);
  // The same for hatches; `marksJSON` is a JSON array of marks (anything else: the selection).
  std::optional<std::string> masterDefineHatchJSON(std::string_view marksJSON);
  std::optional<std::string> masterDefsMarkupForMarkup(std::string_view markup) const;
  std::optional<std::string> masterBrushLibraryJSON() const;
  std::optional<std::string> masterBrushDefinition(std::optional<std::string_view> name) const;
  std::string masterSelectionBrushName(const std::vector<std::string>& marks) const;
  std::optional<std::string> masterNewBrush(std::optional<std::string_view> json,
                                            const std::vector<std::string>& marks);
  std::optional<std::string> masterSetBrushOptions(std::optional<std::string_view> name,
                                                   std::optional<std::string_view> json);
  bool masterDeleteBrush(std::optional<std::string_view> name);
  std::optional<std::string> masterDuplicateBrush(std::optional<std::string_view> name);
  static std::optional<std::string> brushPreviewSVG(std::optional<std::string_view> json,
                                                    double width, double height);
  static std::string brushDefaultLibraryJSON();
  static std::optional<std::string> brushNormalizedDefinition(std::optional<std::string_view> json);
  // Stamped strokes: each shape becomes its own "Apply Brush" step.
  std::optional<std::vector<std::string>> masterApplyBrushToSelection(
      const std::vector<std::string>& marks, std::string_view json);
  std::optional<std::vector<std::string>> masterUpdateBrushOnSelection(
      const std::vector<std::string>& marks, std::string_view json);
  std::optional<std::vector<std::string>> masterRemoveBrushFromSelection(
      const std::vector<std::string>& marks);
  // Library brushes on shapes; the marks when something changed, else empty.
  std::vector<std::string> masterApplyBrushStroke(const std::vector<std::string>& marks,
                                                  std::string_view name);
  std::vector<std::string> masterRemoveBrushStroke(const std::vector<std::string>& marks);
  // Pencil options (the setters of the tool's options bar).
  void setPencilOptions(bool editSelected, double withinPx, bool pressureWidth, bool opacityLinked,
                        double opacityAmount);
  // One finished pencil gesture (document coordinates; times and pressures one per point); the
  // mark of the new path or stroke group.
  std::optional<std::string> masterPencilStroke(
      const std::vector<std::pair<double, double>>& points, const std::vector<double>& times,
      const std::vector<double>& pressures, std::optional<double> opacityInput,
      std::optional<std::string_view> layer, double zoom);
  // The pencil stroke given a library brush, as one step ("Paintbrush" or "Redraw").
  std::optional<std::string> masterPaintbrushStroke(
      const std::vector<std::pair<double, double>>& points, const std::vector<double>& times,
      const std::vector<double>& pressures, std::optional<double> opacityInput, double zoom,
      std::optional<std::string_view> brush);
  // How the canvas draws a "paintbrush" or "fhpath" gesture while it lasts.
  std::optional<nlohmann::json> masterLiveStrokeSpec(std::string_view tool,
                                                     std::optional<std::string_view> brush,
                                                     double x, double y, double zoom) const;
  // --- Artboard thumbnails
  // Records the artboard rectangle at the pixel size (1 to 2048 per side) and tracks what it drew
  // under `key`; null for bad arguments, without a master, or when nothing could be recorded.
  std::shared_ptr<FNWAArtboardThumbRecording> masterRecordArtboardThumbnailForKey(
      std::string_view key, double x, double y, double width, double height,
      std::int64_t pixel_width, std::int64_t pixel_height, std::string_view base_dir);
  // Keys gone stale since the last call; {"*"} when every thumbnail is stale.
  std::vector<std::string> masterArtboardThumbnailsTouched();
  // Forgets one key, or everything (renderer included) when the key is absent.
  void masterForgetArtboardThumbnail(std::optional<std::string_view> key);
  // Examines the scene's changes since the last examination and marks stale keys.
  void abThumbSync();
  // Drops the renderer and all tracking; every thumbnail is stale.
  void abThumbDropRenderer();
  // --- Selection edits (model_edits.cpp): nudge, delete and duplicate; marks in and out. A
  // non-finite offset changes nothing.
  bool masterNudgeSelection(const std::vector<std::string>& marks, double dx, double dy);
  bool masterDeleteSelection(const std::vector<std::string>& marks);
  // Copies stay behind; the selected elements move by the offset (20, 20 by default). The marks
  // of the selected elements.
  std::vector<std::string> masterDuplicateSelection(const std::vector<std::string>& marks);
  std::vector<std::string> masterDuplicateSelectionOffsetX(const std::vector<std::string>& marks,
                                                           double dx, double dy);
  // Copies directly above the topmost selected element of each parent; the copies' marks.
  std::vector<std::string> masterDuplicateInPlace(const std::vector<std::string>& marks);

  // --- Moves and transforms of the selection or of copies (model_transform.cpp); the marks of
  // what is selected afterwards. Kinds "scale" (percent), "rotate", "reflect", "shear"; anchors
  // 0-8 pick a point of the targets' box, others the centre (or the pivot, when given). A nil
  // label is "Move" or "Transform". Non-finite numbers change nothing.
  std::vector<std::string> masterMoveSelection(const std::vector<std::string>& marks, double dx,
                                               double dy, bool copy,
                                               std::optional<std::string_view> label);
  std::vector<std::string> masterTransformCommit(const std::vector<std::string>& marks,
                                                 std::optional<std::string_view> kind, double sx,
                                                 double sy, double angle,
                                                 std::optional<std::string_view> axis,
                                                 std::int64_t anchor, double pivotX, double pivotY,
                                                 bool hasPivot, bool copy,
                                                 std::optional<std::string_view> label);
  std::vector<std::string> masterTransformCommit(const std::vector<std::string>& marks,
                                                 std::optional<std::string_view> kind, double sx,
                                                 double sy, double angle,
                                                 std::optional<std::string_view> axis,
                                                 std::int64_t anchor, bool copy,
                                                 std::optional<std::string_view> label);
  // Live previews in the one preview slot, replacing any open preview; true when one is open.
  bool masterTransformPreview(const std::vector<std::string>& marks,
                              std::optional<std::string_view> kind, double sx, double sy,
                              double angle, std::optional<std::string_view> axis,
                              std::int64_t anchor);
  bool masterMovePreview(const std::vector<std::string>& marks, double dx, double dy);
  void masterTransformClearPreview();
  // Each element scaled, turned and moved about its own centre (by random amounts up to the
  // given ones when `random`); the transformed elements' marks (the copies' with `copy`).
  std::vector<std::string> masterTransformEach(const std::vector<std::string>& marks, double scaleH,
                                               double scaleV, double moveH, double moveV,
                                               double angle, bool random, bool copy);
  // The first element turned to an absolute angle about its unmoved centre.
  std::vector<std::string> masterSetRotationAngle(const std::vector<std::string>& marks,
                                                  double angle);
  std::vector<std::string> masterResetTransform(const std::vector<std::string>& marks);
  // Process-wide switches read by every committed scale.
  static void masterSetScaleStrokes(bool on);
  static bool masterGetScaleStrokes();
  static void masterSetTransformPatternTiles(bool on);
  static bool masterGetTransformPatternTiles();

  // --- Clipboard (model_clipboard.cpp): the selection (with area-text partners) as one SVG
  // fragment; null when nothing is copied. Cut removes what it copied in one undo step.
  std::optional<std::string> masterCopySelectionSVG(const std::vector<std::string>& marks) const;
  std::optional<std::string> masterCutSelectionSVG(const std::vector<std::string>& marks);
  // Pastes the elements of an SVG text (a fragment or a whole file, mapped from its viewBox) in
  // one undo step: on top of the layer ("top", the default), or directly in front of or behind
  // the anchor ("front", "back"); "top" centres on `centerAt`; one copy per offset. The marks of
  // every new top-level element; empty when nothing was inserted or a point is not finite.
  std::vector<std::string> masterPasteSVG(std::string_view text,
                                          std::optional<std::string_view> currentLayer,
                                          std::optional<std::string_view> place,
                                          std::optional<std::string_view> anchorNid,
                                          std::optional<svgscene::Point> centerAt,
                                          std::optional<std::string_view> label);
  std::vector<std::string> masterPasteSVG(std::string_view text,
                                          std::optional<std::string_view> currentLayer,
                                          std::optional<std::string_view> place,
                                          std::optional<std::string_view> anchorNid,
                                          std::optional<svgscene::Point> centerAt,
                                          std::optional<svgscene::Point> offsetBy,
                                          std::optional<std::string_view> label);
  std::vector<std::string> masterPasteSVG(std::string_view text,
                                          std::optional<std::string_view> currentLayer,
                                          std::optional<std::string_view> place,
                                          std::optional<std::string_view> anchorNid,
                                          std::optional<svgscene::Point> centerAt,
                                          const std::vector<svgscene::Point>& offsets,
                                          std::optional<std::string_view> label);
  // The AI console's overlay of an SVG text in document coordinates; null for an empty text or
  // one without an element.
  static std::optional<std::string> aiPreviewMarkupFromSVG(std::string_view svg);

 private:
  static void initializeClass();
  // Unregisters the master and drops the state tied to it; the scene itself stays.
  void retireMasterState();
  // The nid of the named layer after closing an open preview; 0 without a master or layer.
  std::uint64_t layerForCommand(const std::optional<std::string_view>& name);
  // The current shape paint; the stroke width falls back to the given text.
  svgscene::ShapePaint currentShapePaint(const char* fallback_width) const;
  // Brings the id index of the thumbnails up to date with the master.
  void fnwa_refreshThumbIndex();
  // Brings the image rows up to date from the change log.
  void kt5407SyncLinks();
  // Drops every row cache kept for the master.
  void kt5407Reset();
  void kt5407ResetSymbols();
  // Brings the symbol rows up to date from the change log.
  void kt5407SyncSymbols();
  std::string fnwa_thumbWrap(const std::string& body,
                             const std::vector<const svgscene::Node*>& nodes,
                             const std::string& viewBox, const nlohmann::json& meshes);
  // Rolls an open preview back, then resolves the node-id strings; empty without a master.
  std::vector<std::uint64_t> editTargets(const nlohmann::json& nids);

  std::unique_ptr<svgscene::Document> doc_;
  std::unique_ptr<svgscene::Scene> master_;
  std::uint64_t linkRev_ = 0;
  std::uint64_t symRev_ = 0;
  // Declared after master_, so it goes first: a preview never outlives its scene.
  std::optional<svgscene::Transaction> previewTx_;
  std::string currentLayer_;
  std::string curShapeFill_ = "#fff";
  std::string curShapeStroke_ = "#000";
  std::string curTextFill_ = "#000000";
  std::string curTextStroke_ = "#000";
  std::optional<double> curShapeStrokeWidth_;
  std::optional<int> curShapeSides_;
  std::optional<int> curShapeStarPoints_;
  std::string curTextFontFamily_ = "Helvetica";
  ToolOptions tools_;
  bool lastPathfinderEmptied_ = false;
  std::optional<double> curTextFontSize_;
  // Thumbnail index as the master stood at (thumbScene_, thumbGen_, thumbShape_). It holds nids,
  // resolved through the scene's index on use: an open preview moves nodes without moving the
  // counters, and a nid never dangles where a node pointer would.
  std::unordered_map<std::string, std::uint64_t> thumbById_;
  std::unordered_map<std::string, std::uint64_t> thumbFrameOf_;
  const svgscene::Scene* thumbScene_ = nullptr;
  std::uint64_t thumbGen_ = 0;
  std::uint64_t thumbShape_ = 0;
  std::uint64_t aiMasterEpoch_ = 0;
  std::vector<FNWALinkRow> linkRows_;
  bool linkValid_ = false;
  std::uint64_t linkGen_ = 0;
  std::uint64_t linkStruct_ = 0;
  std::vector<FNWASymRow> symRows_;
  std::unordered_set<std::string> symRefIds_;
  bool symValid_ = false;
  std::uint64_t symGen_ = 0;
  std::uint64_t symStruct_ = 0;
  // Symbol preview index: nids, resolved through the scene's index; all bits set: never built.
  std::unordered_map<std::string, std::uint64_t> symById_;
  std::string symStyles_;
  std::uint64_t symByIdGen_ = ~std::uint64_t{0};
  std::uint64_t symByIdStruct_ = ~std::uint64_t{0};
  svgscene::SwatchUsageIndex swatchUsage_;
  std::uint64_t isolationContext_ = 0;
  // The active stamped brush.
  std::string brushMarkup_;
  double brushSpacing_ = 0;
  double brushScale_ = 1;
  bool brushFollow_ = true;
  svgscene::Rect brushBBoxHint_;
  std::string brushId_;
  std::string brushJSON_;
  svgscene::BrushDef brushDef_;
  // Pencil options.
  bool pencilEditSelected_ = true;
  double pencilWithinPx_ = 12;
  bool pencilPressureWidth_ = true;
  bool pencilOpacityLinked_ = false;
  double pencilOpacityAmount_ = 1;
  double pencilFitScale_ = 1;
  // The last object mask, valid while the scene, its revision, the mark and the box are the
  // same; dropped whenever the master is replaced or discarded.
  const svgscene::Scene* genMaskScene_ = nullptr;
  std::uint64_t genMaskGen_ = 0;
  std::string genMaskNid_;
  std::string genMaskMarkup_;
  svgscene::Rect genMaskBox_;
  // Artboard thumbnails: the renderer kept for them, the scene it was made for (identity only),
  // the per-key tracks, the stale keys, the generation examined up to, and "all are stale".
  std::unique_ptr<svgscene::SceneRenderer> abThumbRenderer_;
  const svgscene::Scene* abThumbScene_ = nullptr;
  std::unordered_map<std::string, FNWAABThumbTrack> abThumbTrack_;
  std::unordered_set<std::string> abThumbPending_;
  std::uint64_t abThumbSyncedGen_ = 0;
  bool abThumbAll_ = false;
};

}  // namespace fenwa

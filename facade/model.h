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
#include "document/review_sync.h"
#include "facade/layer_rows.h"
#include "facade/link_rows.h"
#include "facade/sym_rows.h"
#include "scene/node.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/transaction.h"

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

 private:
  static void initializeClass();
  // Unregisters the master and drops the state tied to it; the scene itself stays.
  void retireMasterState();
  // The nid of the named layer after closing an open preview; 0 without a master or layer.
  std::uint64_t layerForCommand(const std::optional<std::string_view>& name);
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
};

}  // namespace fenwa

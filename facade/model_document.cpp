// The model's document-wide settings: colour mode, page and workspace colours, free settings,
// the review record, the image dimensions and the ruler origin.
#include <cmath>
#include <cstdio>
#include <string>

#include "document/document_settings.h"
#include "facade/model.h"
#include "facade/node_helpers.h"
#include "scene/node_builders.h"
#include "scene/svg_content.h"
#include "scene/writer.h"
#include "svg/deliverable.h"

namespace fenwa {

using svgscene::Node;

namespace {

std::string json_string_or_empty(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool FNWASkiaModel::masterSetColorMode(std::optional<std::string_view> mode) {
  if (!master_ || !mode) return false;
  try {
    const Node* svg = svgscene::svg_content(master_->root());
    if (!svg) return false;
    Node* element = master_->find(svg->nid);
    if (!element) return false;
    // Written straight into the tree: the mode is a property of the file, not an edit.
    svgnorm::set_or_append_attr(*element, "data-fnwa-color-mode", *mode == "cmyk" ? "cmyk" : "rgb");
    return true;
  } catch (...) {
    return false;
  }
}

std::string FNWASkiaModel::masterPageColor() const {
  if (!master_) return {};
  try {
    return svgscene::document_page_color(master_->root());
  } catch (...) {
    return {};
  }
}

bool FNWASkiaModel::masterSetPageColor(std::string_view color) {
  if (!master_) return false;
  try {
    closePreview();
    return svgscene::set_document_page_color(*master_, std::string(color));
  } catch (...) {
    return false;
  }
}

std::string FNWASkiaModel::masterWorkspaceColor() const {
  if (!master_) return {};
  try {
    return svgscene::document_workspace_color(master_->root());
  } catch (...) {
    return {};
  }
}

bool FNWASkiaModel::masterSetWorkspaceColor(std::string_view color) {
  if (!master_) return false;
  try {
    closePreview();
    return svgscene::set_document_workspace_color(*master_, std::string(color));
  } catch (...) {
    return false;
  }
}

std::string FNWASkiaModel::masterDocumentSetting(std::optional<std::string_view> key) const {
  if (!master_ || !key) return {};
  try {
    return svgscene::document_setting(master_->root(), std::string(*key));
  } catch (...) {
    return {};
  }
}

bool FNWASkiaModel::masterSetDocumentSettings(const nlohmann::json& settings,
                                              std::optional<std::string_view> label) {
  if (!master_ || !settings.is_object() || settings.empty()) return false;
  try {
    closePreview();
    // A JSON object iterates its keys in ascending byte order.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (auto it = settings.begin(); it != settings.end(); ++it) {
      pairs.emplace_back(it.key(), it->is_string() ? it->get<std::string>() : std::string());
    }
    return svgscene::set_document_settings(
        *master_, pairs, label ? std::string(*label) : std::string("Document Setup"));
  } catch (...) {
    return false;
  }
}

nlohmann::json FNWASkiaModel::masterDocumentReview() const {
  svgscene::DocumentReview r;
  if (master_) {
    try {
      r = svgscene::document_review(master_->root());
    } catch (...) {
      r = {};
    }
  }
  return {{"id", fnwa_utf8_or_empty(r.id)},
          {"revision", fnwa_utf8_or_empty(r.revision)},
          {"permission", fnwa_utf8_or_empty(r.permission)},
          {"url", fnwa_utf8_or_empty(r.url)}};
}

bool FNWASkiaModel::masterSetDocumentReview(const nlohmann::json& review) {
  if (!master_ || !review.is_object()) return false;
  try {
    closePreview();
    svgscene::DocumentReview r{
        json_string_or_empty(review, "id"), json_string_or_empty(review, "revision"),
        json_string_or_empty(review, "permission"), json_string_or_empty(review, "url")};
    return svgscene::set_document_review(*master_, r);
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetResolution(double width, double height) {
  if (!master_) return false;
  try {
    closePreview();
    // A page must have a size: NaN, infinities, zero and negative sizes would write a page
    // that no reader can show.
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) {
      return false;
    }
    const Node* svg = svgscene::svg_content(master_->root());
    if (!svg) return false;
    if (svg->num("width", 0) == width && svg->num("height", 0) == height) return false;
    const std::string w = svgscene::js_number_to_string(width);
    const std::string h = svgscene::js_number_to_string(height);
    svgscene::Transaction tx = master_->begin("Change Image Dimensions");
    tx.set_attr(svg->nid, "width", w);
    tx.set_attr(svg->nid, "height", h);
    tx.set_attr(svg->nid, "viewBox", "0 0 " + w + " " + h);
    if (tx.set.empty()) {
      master_->rollback(tx);
      return false;
    }
    master_->commit(tx);
    return true;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetRulerOrigin(double x, double y) {
  if (!master_) return false;
  try {
    closePreview();
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    const Node* svg = svgscene::svg_content(master_->root());
    if (!svg) return false;
    const std::string text =
        svgscene::js_number_to_string(x) + "," + svgscene::js_number_to_string(y);
    if (svg->attr("data-fnwa-ruler-origin") == text) return false;
    svgscene::Transaction tx = master_->begin("Ruler Origin");
    tx.set_attr(svg->nid, "data-fnwa-ruler-origin", text);
    if (tx.set.empty()) {
      master_->rollback(tx);
      return false;
    }
    master_->commit(tx);
    return true;
  } catch (...) {
    return false;
  }
}

std::pair<double, double> FNWASkiaModel::masterRulerOrigin() const {
  if (!master_) return {0, 0};
  try {
    const Node* svg = svgscene::svg_content(master_->root());
    if (!svg) return {0, 0};
    const std::string text = svg->attr("data-fnwa-ruler-origin");
    std::string_view t = text;
    double x = 0;
    double y = 0;
    std::size_t used = svgscene::read_c_double(t, x);
    if (used == 0) return {0, 0};
    t.remove_prefix(used);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    if (t.empty() || t.front() != ',') return {0, 0};
    t.remove_prefix(1);
    if (svgscene::read_c_double(t, y) == 0) return {0, 0};
    if (!std::isfinite(x) || !std::isfinite(y)) return {0, 0};
    return {x, y};
  } catch (...) {
    return {0, 0};
  }
}

}  // namespace fenwa

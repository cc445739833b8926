#include "document/appearance/document_load.h"

#include "document/appearance/length_normalize.h"
#include "scene/reader.h"
#include "scene/writer.h"
#include "svg/normalize.h"

namespace svgscene {

LoadedDocument load_document(std::string_view text) {
  LoadedDocument out;
  svgnorm::Options options;
  options.keep_style_sheets = true;
  options.keep_doctype = true;
  svgnorm::NormalizeResult normalized = svgnorm::normalize(std::string(text), options);
  out.warnings = std::move(normalized.warnings);
  const bool use_normalized = normalized.changed && !normalized.text.empty();
  out.scene =
      std::make_unique<Scene>(parse(use_normalized ? std::string_view(normalized.text) : text));

  Transaction tx = out.scene->begin("length-normalize");
  out.length_edits = tx_normalize_lengths(tx, *out.scene);
  if (out.length_edits < 1)
    out.scene->rollback(tx);
  else
    out.scene->commit(tx);
  return out;
}

std::string loaded_document_text(std::string_view text) {
  const LoadedDocument loaded = load_document(text);
  return serialize(loaded.scene->doc);
}

}  // namespace svgscene

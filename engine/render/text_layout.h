// Text layout into chunks: the content of a text, tspan or textPath element becomes anchored
// chunks of styled runs for the text engine. A new chunk starts wherever an element gives x or y;
// advancing along a chunk is the engine's work. Per-glyph position lists, relative shifts,
// rotations, forced lengths, nested textPath, tref and altGlyph are counted as "text-advanced"
// and otherwise ignored.
#pragma once

#include <string_view>
#include <vector>

#include "render/computed_style.h"
#include "render/render_context.h"
#include "scene/node.h"
#include "text/text_engine.h"

namespace svgscene {

// Lays `element` (whose resolved style is `style`) out into `chunks`. `current` is the index of
// the chunk being filled (-1 for none) and (x, y) the origin the next started chunk gets; all
// three are read and updated. With `run_sources`, the character-data node of every run made is
// appended, in creation order. Never fails.
void layout_text_chunks(Ctx& ctx, const Node& element, const ComputedStyle& style,
                        std::vector<TextChunk>& chunks, int& current, double& x, double& y,
                        std::vector<const Node*>* run_sources = nullptr);

// Adds every element below `root` with a non-empty id to `index`, in document order; the first
// element with an id keeps it.
void build_id_index(const Node& root, IdMap& index);

// The element the context's id map holds for `id` (non-empty); null otherwise.
const Node* lookup_id(const Ctx& ctx, std::string_view id);

// An href value without its leading "#".
std::string_view href_target(std::string_view href);

// The first child element whose local name, lower-cased, is "textpath"; null when none.
const Node* find_text_path_child(const Node& element);

}  // namespace svgscene

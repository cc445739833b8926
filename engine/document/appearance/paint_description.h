// Descriptions of the gradient or pattern an element's own fill or stroke references, as the
// fill and stroke panels show them: kind, geometry relative to the element's box, colour stops,
// or a guess at what a pattern tile draws.
#pragma once

#include <string>
#include <string_view>

#include "document/appearance/panel_text.h"
#include "scene/node.h"

namespace svgscene {

// Appends ,"fill_paint":{...} and ,"stroke_paint":{...} for each paint that is not mixed and
// has a description.
void write_paint_descriptions(std::string& out, IdLookup& ids, const Node& element, bool fill_mixed,
                              bool stroke_mixed);
// Writes the description of the element's own paint `name` ("fill" or "stroke"); false, with
// nothing written, when it references no gradient or pattern.
bool paint_description_json(std::string& out, IdLookup& ids, const Node& element,
                            std::string_view name);
void gradient_description_json(std::string& out, IdLookup& ids, const Node& element,
                               const Node& gradient, std::string_view id);

}  // namespace svgscene

// Measured boxes beyond plain geometry: the box of a text element (through a hook, so that the
// scene model does not depend on the text engine), the region a clip path cuts out, the
// coordinate systems of gradients, and how far a stroke reaches outside the outline.
#pragma once

#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

// Fills the rectangle with the text node's box in its own coordinates (before its transform) and
// returns true, or returns false. Arguments: the document root, the text node, the rectangle.
using TextBoxMeasure = bool (*)(const Node& root, const Node& node, Rect& out);

// Installs the text box measure (or clears it with nullptr). Set once at start-up by the canvas
// view before any document opens; read on every text measure without a lock.
void set_text_box_measure(TextBoxMeasure measure);

// The box of a text element in its own coordinates; false (out untouched) without a measure, for
// anything but a text element, or when the measure fails or gives an empty box.
bool text_local_box(const Node& root, const Node& node, Rect& out);

// The box, under `m`, of the user-space clip path that the node's "clip-path" names; false (out
// untouched) when there is none or it is empty. Strokes are not included.
bool clip_region_box(const Node& root, const Node& node, const Mat3& m, Rect& out);
// The part of `box` inside the node's clip region; the box itself without a region, and the
// region's box when `box` is empty or lies wholly outside it.
Rect clip_visible_box(const Node& root, const Node& node, const Mat3& m, const Rect& box);

// The matrix from gradient coordinates to user space: the unit square onto `bbox` (a side of 0
// or less counts as 1) when `object_bbox`, then the gradient transform.
Mat3 gradient_unit_to_user(bool object_bbox, const Mat3& gradient_transform, const Rect& bbox);
// The same for a gradient element, its units and transform inherited along its href chain (15
// hops at most); false (out untouched) for an object-bounding-box gradient over an empty box.
bool gradient_def_to_user(const Node& root, const Node& gradient, const Rect& bbox, Mat3& out);
// Gradient coordinates to the root's coordinates for a gradient painting `element`, whose box is
// given in the element's own coordinates.
bool gradient_def_to_document(const Node& root, const Node& element, const Node& gradient,
                              const Rect& bbox, Mat3& out);

// The share of the stroke width outside the outline: 0 "inside", 1 "outside", else 0.5.
double stroke_align_fraction(const Node& node);
// How far the node's own stroke reaches beyond its outline, times `scale`; 0 without a stroke.
double stroke_outset(const Node& node, double scale);

}  // namespace svgscene

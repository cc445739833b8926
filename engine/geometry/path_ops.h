// Boolean operations and simplification on the kernel's paths, keeping curves.
//
// The curve method normalises each operand first: contours that cross each other are merged
// (their union under nonzero when they wind the same way, their exclusive-or under even-odd),
// then every contour is oriented so that its filled side lies to its left and contours with the
// same state on both sides are dropped, so that the fill rule no longer matters. It then runs
// lib2geom's path-intersection graph. The polygon method flattens the operands and runs Clipper
// with each operand's fill rule. The curve method's result stands only when its area agrees with
// the polygon result's; it fails when an operand crosses itself, lib2geom throws or finds
// defective crossings, the work would grow too large, or the areas differ. The automatic method
// takes the curve result and falls back to the polygon result where the curve method fails (and
// answers with polygons alone when neither operand has curves). Non-finite input reaches
// neither library, and no exception leaves this face.
#pragma once

#include "geometry/float_path.h"
#include "geometry/kernel_result.h"

namespace svgscene {

enum class PathOp { difference, intersect, unite, exclusive_or };

enum class PathOpMethod { automatic, curves, polygons };

// An empty path with no error is an empty result; failure is always an error.
KernelResult path_op(const FloatPath& a, const FloatPath& b, PathOp op,
                     PathOpMethod method = PathOpMethod::automatic);

// The same filled area as non-overlapping contours (nonzero and even-odd then agree).
KernelResult simplify_path(const FloatPath& p, PathOpMethod method = PathOpMethod::automatic);

// The filled area of a path under its own fill type (curves flattened finely); NaN on failure.
double filled_area(const FloatPath& p);

}  // namespace svgscene

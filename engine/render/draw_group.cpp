// Containers: groups (with knockout), `use` elements and nested viewports.
#include <algorithm>
#include <cmath>

#include "render/compositing.h"
#include "render/render_context.h"
#include "render/style_values.h"
#include "render/view_box.h"
#include "scene/transforms.h"
#include "scene/use_bounds.h"

namespace svgscene {
namespace {

std::string trimmed_lower(std::string_view s) { return lowercase_copy(trim_whitespace(s)); }

double layer_alpha(double o) { return std::lround(o * 255) * 0.003921569; }

bool knockout_on(const Node& node) {
  std::string v = trimmed_lower(node.attr("data-fnwa-knockout"));
  if (v.empty()) v = trimmed_lower(node.attr("data-knockout"));
  return v == "1" || v == "on" || v == "true";
}

int element_children(const Node& node) {
  int n = 0;
  for (const Node& c : node.children)
    if (c.is_element()) ++n;
  return n;
}

// Nested viewports read the alignment in any case ("xmidymid").
AspectRatio read_aspect_ratio(const Node& node) {
  AspectRatio r;
  std::string v = trimmed_lower(node.attr("preserveAspectRatio"));
  if (v.rfind("defer", 0) == 0) v = trimmed_lower(v.substr(5));
  const std::size_t sp = v.find_first_of(" \t\r\n");
  const std::string align = v.substr(0, sp);
  const std::string rest = sp == std::string::npos ? "" : trimmed_lower(v.substr(sp));
  if (align == "none") {
    r.none = true;
  } else if (align.size() == 8 && align[0] == 'x' && align[4] == 'y') {
    auto frac = [](std::string_view s, double& out) {
      if (s == "min")
        out = 0;
      else if (s == "mid")
        out = 0.5;
      else if (s == "max")
        out = 1;
    };
    frac(std::string_view(align).substr(1, 3), r.ax);
    frac(std::string_view(align).substr(5, 3), r.ay);
  }
  r.slice = rest == "slice";
  return r;
}

// The box of a group's content in its own coordinates.
Rect content_box(const Ctx& ctx, const Node& node) {
  Rect r;
  if (ctx.id_map == nullptr) return r;
  for (const Node& c : node.children)
    if (c.is_element()) add_subtree_bounds(c, local_transform(c), r, *ctx.id_map, 0);
  return r;
}

// The box of what a `use` shows, in the coordinates of its content (after its x and y).
Rect use_box(const Ctx& ctx, const Node& use) {
  if (ctx.id_map == nullptr) return Rect{};
  Rect r = use_bounds(use, *ctx.id_map, 0);
  if (r.empty()) return r;
  const double x = use.num("x", 0), y = use.num("y", 0);
  return Rect{r.x0 - x, r.y0 - y, r.x1 - x, r.y1 - y};
}

}  // namespace

NestedViewport nested_viewport(const Node& node, double parent_w, double parent_h) {
  // Lengths of a nested viewport: percentages of the viewport it sits in; width and height
  // default to 100%.
  auto length = [](const Node& n, std::string_view name, double base, double fallback) {
    const Attr* a = n.find(name);
    if (a == nullptr || !a->has_value) return fallback;
    const std::string v = trim_whitespace(a->value);
    if (!v.empty() && v.back() == '%')
      return parse_number(std::string_view(v).substr(0, v.size() - 1), 0) * base / 100;
    return parse_length(v, 16, fallback);
  };
  NestedViewport out;
  const double x = length(node, "x", parent_w, 0), y = length(node, "y", parent_h, 0);
  const double w = length(node, "width", parent_w, parent_w);
  const double h = length(node, "height", parent_h, parent_h);
  // A width or height of zero or less disables the viewport.
  out.drawn = w > 0 && h > 0;
  out.clip = Rect{x, y, x + w, y + h};
  const std::string overflow = trimmed_lower(node.attr("overflow"));
  out.clips = overflow != "visible" && overflow != "auto";
  out.matrix = Mat3{1, 0, 0, 1, x, y};
  out.inner_width = w;
  out.inner_height = h;
  double vb[4];
  if (out.drawn && read_view_box(node.attr("viewBox"), vb)) {
    out.matrix = out.matrix.mul(view_box_matrix(vb, w, h, read_aspect_ratio(node)));
    out.inner_width = vb[2];
    out.inner_height = vb[3];
  }
  return out;
}

void drawGroup(Ctx& ctx, const Node& node, const ComputedStyle& style, const Mat3& world,
               int depth) {
  RenderStats& stats = *ctx.stats;
  // Bounding-box units of a clip path, mask or filter measure the group's content.
  const bool effects = attr_set(node, "clip-path") || attr_set(node, "mask") ||
                       (!ctx.outline_mode && node_has_filter(node));
  const Rect box = effects ? content_box(ctx, node) : Rect{};

  // A filter or mask moves the drawing onto an offscreen canvas: always draw on ctx.canvas.
  bool filter_layer = false;
  if (!ctx.outline_mode && node_has_filter(node)) filter_layer = applyFilter(ctx, node, box);

  bool clip_saved = false;
  if (attr_set(node, "clip-path") && ctx.id_map != nullptr) {
    auto it = ctx.id_map->find(read_paint(trim_whitespace(node.attr("clip-path"))).server_id);
    if (it != ctx.id_map->end() && it->second->kind == ElementKind::clipPath) {
      ctx.canvas->save();
      clip_saved = true;
      if (applyClip(ctx, *it->second, box)) ++stats.clips_applied;
    }
  }

  const double o = ctx.knockout_pass ? 1.0 : node_opacity(node);
  bool opacity_layer = false;
  if (o < 1 && !ctx.outline_mode) {
    ctx.canvas->save_layer_alpha(nullptr, layer_alpha(o));
    ++stats.layers;
    opacity_layer = true;
  }

  MaskScope mask;
  if (!ctx.outline_mode && attr_set(node, "mask")) mask = beginMask(ctx, node, box);

  bool knockout = false;
  const bool saved_indirect = ctx.indirect_content;
  if (!ctx.outline_mode && !ctx.flat_output && !ctx.knockout_pass && element_children(node) >= 2 &&
      knockout_on(node)) {
    ctx.canvas->save_layer(nullptr, LayerPaint{});
    ++stats.layers;
    knockout = true;
    ctx.indirect_content = true;
  }

  const int saved_depth = ctx.group_depth;
  const bool saved_top = ctx.inside_top_level_group;
  ctx.inside_top_level_group = saved_depth == 0 && node.kind == ElementKind::g;
  ctx.group_depth = saved_depth + 1;

  for (const Node& child : node.children) {
    if (!child.is_element()) continue;
    if (knockout) {
      LayerPaint erase;
      erase.blend = BlendMode::dst_out;
      ctx.canvas->save_layer(nullptr, erase);
      ctx.knockout_pass = true;
      drawNode(ctx, child, style, world, depth);
      ctx.knockout_pass = false;
      ctx.canvas->restore();
      LayerPaint add;
      add.blend = BlendMode::plus;
      ctx.canvas->save_layer(nullptr, add);
      drawNode(ctx, child, style, world, depth);
      ctx.canvas->restore();
      stats.layers += 2;
    } else {
      drawNode(ctx, child, style, world, depth);
    }
  }

  ctx.group_depth = saved_depth;
  ctx.inside_top_level_group = saved_top;
  ctx.indirect_content = saved_indirect;
  if (knockout) ctx.canvas->restore();
  endMask(ctx, mask);
  if (opacity_layer) ctx.canvas->restore();
  if (clip_saved) ctx.canvas->restore();
  if (filter_layer) ctx.canvas->restore();
  ++stats.groups;
}

namespace {

// Puts back the members drawUse changes, on every path out of it.
struct UseScope {
  Ctx& ctx;
  const IdSet* ids;
  SelFilterMode mode;
  const PaintOrder* order;
  bool cull;
  bool indirect;
  const Node* target = nullptr;
  explicit UseScope(Ctx& c)
      : ctx(c),
        ids(c.selection_ids),
        mode(c.selection_mode),
        order(c.paint_order),
        cull(c.cull_test_on),
        indirect(c.indirect_content) {
    c.selection_ids = nullptr;
    c.selection_mode = 0;
    c.paint_order = nullptr;
    c.cull_test_on = false;
    c.indirect_content = true;
  }
  ~UseScope() {
    ctx.selection_ids = ids;
    ctx.selection_mode = mode;
    ctx.paint_order = order;
    ctx.cull_test_on = cull;
    ctx.indirect_content = indirect;
    if (target != nullptr) ctx.uses_in_progress.erase(target);
  }
};

}  // namespace

bool charge_budget(Ctx& ctx, const Node& content) {
  // The subtree's elements, counted up to just past the budget with an explicit stack.
  std::int64_t cost = 0;
  std::vector<const Node*> stack{&content};
  while (!stack.empty() && cost <= ctx.use_budget) {
    const Node* cur = stack.back();
    stack.pop_back();
    if (!cur->is_element()) continue;
    ++cost;
    for (const Node& c : cur->children) stack.push_back(&c);
  }
  if (cost > ctx.use_budget) {
    ctx.use_budget = 0;
    ++ctx.stats->use_budget_exceeded;
    return false;
  }
  ctx.use_budget -= cost;
  return true;
}

void drawUse(Ctx& ctx, const Node& node, const ComputedStyle& parentStyle, const Mat3& parentWorld,
             int depth) {
  if (depth > 31) return;
  UseScope scope(ctx);
  RenderStats& stats = *ctx.stats;

  std::string ref = node.href();
  if (!ref.empty() && ref[0] == '#') ref.erase(0, 1);
  const Node* target = nullptr;
  if (!ref.empty() && ctx.id_map != nullptr) {
    auto it = ctx.id_map->find(ref);
    if (it != ctx.id_map->end()) target = it->second;
  }
  if (target == nullptr) {
    note_render_event(stats, "use-unresolved");
    return;
  }
  // A target already being drawn by an enclosing `use` is a reference cycle; fanning chains are
  // bounded by the render's instance budget, charged with the target's element count.
  if (ctx.uses_in_progress.count(target) != 0) {
    ++stats.use_cycles;
    return;
  }
  if (!charge_budget(ctx, *target)) return;
  ctx.uses_in_progress.insert(target);
  scope.target = target;

  ComputedStyle style = resolve_style(parentStyle, node);
  set_context_paints(style, style);
  const double x = node.num("x", 0), y = node.num("y", 0);
  Mat3 world = parentWorld.mul(Mat3{1, 0, 0, 1, x, y});
  ctx.canvas->save();
  ctx.canvas->translate(x, y);

  const double o = ctx.knockout_pass ? 1.0 : node_opacity(node);
  bool use_layer = false;
  if (o < 1 && !ctx.outline_mode) {
    ctx.canvas->save_layer_alpha(nullptr, layer_alpha(o));
    ++stats.layers;
    use_layer = true;
  }

  // The `use` element's own clip path and mask wrap its content, like a group's.
  bool use_clip = false;
  if (attr_set(node, "clip-path") && ctx.id_map != nullptr) {
    auto it = ctx.id_map->find(read_paint(trim_whitespace(node.attr("clip-path"))).server_id);
    if (it != ctx.id_map->end() && it->second->kind == ElementKind::clipPath) {
      ctx.canvas->save();
      use_clip = true;
      if (applyClip(ctx, *it->second, use_box(ctx, node))) ++stats.clips_applied;
    }
  }
  MaskScope use_mask;
  if (!ctx.outline_mode && attr_set(node, "mask"))
    use_mask = beginMask(ctx, node, use_box(ctx, node));

  const bool viewport = target->kind == ElementKind::svg ||
                        (target->kind == ElementKind::unknown &&
                         lowercase_copy(std::string(localName(target->tag))) == "symbol");
  if (!viewport) {
    bool filter_layer = false;
    if (!ctx.outline_mode && node_has_filter(node))
      filter_layer = applyFilter(ctx, node, use_box(ctx, node));
    drawNode(ctx, *target, style, world, depth + 1);
    if (filter_layer) ctx.canvas->restore();
  } else {
    double w = node.num("width", 0);
    if (!(w > 0)) w = target->num("width", 0);
    double h = node.num("height", 0);
    if (!(h > 0)) h = target->num("height", 0);
    const bool has_viewport = w > 0 && h > 0;
    const std::string overflow = trimmed_lower(target->attr("overflow"));
    if (has_viewport && overflow != "visible" && overflow != "auto")
      ctx.canvas->clip_rect(Rect{0, 0, w, h}, false);
    double vb[4];
    if (has_viewport && read_view_box(target->attr("viewBox"), vb)) {
      const Mat3 v = view_box_matrix(vb, w, h, read_aspect_ratio(*target));
      ctx.canvas->concat(v);
      world = world.mul(v);
    }
    const ComputedStyle target_style = resolve_style(style, *target);
    const double to = ctx.knockout_pass ? 1.0 : node_opacity(*target);
    bool target_layer = false;
    if (to < 1) {
      ctx.canvas->save_layer_alpha(nullptr, layer_alpha(to));
      ++stats.layers;
      target_layer = true;
    }
    for (const Node& child : target->children)
      if (child.is_element()) drawNode(ctx, child, target_style, world, depth + 1);
    if (target_layer) ctx.canvas->restore();
  }

  endMask(ctx, use_mask);
  if (use_clip) ctx.canvas->restore();
  if (use_layer) ctx.canvas->restore();
  ctx.canvas->restore();
  ++stats.uses_drawn;
}

}  // namespace svgscene

/* The tracer's C interface: a straight 8-bit RGBA bitmap in, SVG text out. Every text the
   library returns is allocated by it and released with trace_string_free; nothing is thrown
   across this interface. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TraceOptions {
  uint32_t mode;     /* 0 black and white, 1 grayscale, 2 colour */
  int32_t threshold; /* black-and-white threshold on luminance */
  int32_t colors;    /* colours (colour mode) or grey levels (grayscale) */
  double paths;      /* path fidelity, percent */
  double corners;    /* corner emphasis, percent */
  int32_t noise;     /* smallest area kept, in pixels */
  uint32_t overlapping;
  uint32_t ignore_white;
  uint32_t snap_lines;
  int64_t max_anchors; /* 0 or less: no budget */
} TraceOptions;

typedef struct ClusterTraceOptions {
  int32_t black_white;      /* 1: black-and-white mask; else colours */
  int32_t hierarchy;        /* 1: cut-out layering; else stacked */
  int32_t curve_mode;       /* 1: polygons; 2: pixel outlines; else splines */
  int32_t filter_speckle;   /* smallest cluster side in pixels */
  int32_t color_precision;  /* significant bits per channel */
  int32_t layer_difference; /* colour difference between stacked layers */
  int32_t corner_threshold; /* degrees */
  double length_threshold;  /* pixels */
  int32_t max_iterations;
  int32_t splice_threshold; /* degrees */
  int32_t path_precision;   /* decimals in the path data */
} ClusterTraceOptions;

void trace_options_init(TraceOptions* options);
int32_t trace_preset_count(void);
int32_t trace_preset_name(uint32_t index, char* buffer, int32_t capacity);
int32_t trace_preset_options(const char* name, TraceOptions* options);
char* trace_image_checked(const uint8_t* rgba, int32_t width, int32_t height,
                          const TraceOptions* options, char** error);
char* trace_to_svg_text(const uint8_t* rgba, int32_t width, int32_t height,
                        const ClusterTraceOptions* options);
void trace_string_free(char* text);

#ifdef __cplusplus
}
#endif

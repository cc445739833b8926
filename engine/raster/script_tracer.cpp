// The script tracer: the vendored JavaScript tracer and our driver, evaluated in a fresh
// JavaScriptCore context for every run.
#include <string>
#include <string_view>

#include "raster/image_trace.h"
#include "raster/js_owner.h"
#include "scene/base64.h"

namespace svgscene {
namespace {

// The first exception of a run; later ones are ignored.
struct FirstException {
  std::string text;
  bool seen = false;
};

void record_exception(JSCContext*, JSCException* exception, gpointer data) {
  auto* first = static_cast<FirstException*>(data);
  if (first->seen) return;
  first->seen = true;
  GCharOwner text(jsc_exception_to_string(exception));
  first->text = text ? text.get() : "";
}

void evaluate(JSCContext* context, std::string_view code) {
  JsValueOwner ignored(
      jsc_context_evaluate(context, code.data(), static_cast<gssize>(code.size())));
}

void set_global(JSCContext* context, const char* name, JSCValue* value) {
  JsValueOwner owned(value);
  jsc_context_set_value(context, name, owned.get());
}

}  // namespace

TraceOutput run_script_tracer(const unsigned char* pixels, std::int32_t width, std::int32_t height,
                              const TraceParams& params, const std::string& tracer_path,
                              const std::string& driver_path) {
  TraceOutput out;
  if (width <= 0 || height <= 0 || pixels == nullptr) {
    out.error = "empty RGBA";
    return out;
  }
  const std::string tracer = read_whole_file(tracer_path);
  if (tracer.empty()) {
    out.error = "cannot read " + tracer_path;
    return out;
  }
  const std::string driver = read_whole_file(driver_path);
  if (driver.empty()) {
    out.error = "cannot read " + driver_path;
    return out;
  }

  FirstException first;  // outlives the context whose handler writes it
  JsContextOwner context(jsc_context_new());
  jsc_context_push_exception_handler(context.get(), record_exception, &first, nullptr);
  evaluate(context.get(), "var self=this;");
  evaluate(context.get(), tracer);
  evaluate(context.get(), driver);
  if (first.seen) {
    out.error = "load: " + first.text;
    return out;
  }

  const std::size_t byte_count =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  {
    // The pixels are read in place; only their base64 text is made.
    const std::string b64 =
        base64_encode(std::string_view(reinterpret_cast<const char*>(pixels), byte_count));
    set_global(context.get(), "__b64", jsc_value_new_string(context.get(), b64.c_str()));
  }
  set_global(context.get(), "__w", jsc_value_new_number(context.get(), width));
  set_global(context.get(), "__h", jsc_value_new_number(context.get(), height));
  set_global(context.get(), "__spec",
             jsc_value_new_string(context.get(), trace_spec_json(params).c_str()));

  static constexpr std::string_view kRun =
      "FNWA_TRACE.run(ImageTracer, __w, __h, __b64, JSON.parse(__spec))";
  JsValueOwner value(
      jsc_context_evaluate(context.get(), kRun.data(), static_cast<gssize>(kRun.size())));
  if (first.seen) {
    out.error = "run: " + first.text;
    return out;
  }
  if (!value || jsc_value_is_undefined(value.get()) || jsc_value_is_null(value.get())) {
    out.error = "tracer returned nothing";
    return out;
  }
  GCharOwner text(jsc_value_to_string(value.get()));
  out.svg = text ? text.get() : "";
  out.ok = true;
  return out;
}

}  // namespace svgscene

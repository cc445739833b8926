#include "export/export_log.h"

#include <atomic>
#include <cstdio>

namespace svgexport {
namespace {
std::atomic<ExportLogSink> g_sink{nullptr};  // start-up hook slot, set by the application
}

void set_export_log_sink(ExportLogSink sink) { g_sink.store(sink); }

void export_log(const std::string& message) {
  if (ExportLogSink sink = g_sink.load()) {
    sink(message);
    return;
  }
  std::fprintf(stderr, "fenwa export: %s\n", message.c_str());
}

}  // namespace svgexport

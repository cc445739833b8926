// Warnings of the export functions that their callers may not pass on (a PDF delivered without
// its page boxes, a CMYK export that converted nothing). They go to a sink that the application
// installs once at start-up; without one they go to standard error.
#pragma once

#include <string>

namespace svgexport {

using ExportLogSink = void (*)(const std::string& message);

// Set once at start-up by the application, before any export runs.
void set_export_log_sink(ExportLogSink sink);
void export_log(const std::string& message);

}  // namespace svgexport

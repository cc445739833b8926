// The paragraph engine bridge for area text. This build has no paragraph engine: area text is
// always laid out by the native area-text layout, so the bridge reports itself unavailable and
// installing it changes nothing.
#pragma once

namespace svgscene {

// False: no paragraph engine is built in; callers keep the native area-text layout.
bool paragraph_engine_available();
// No effect while the paragraph engine is unavailable (callers test availability first).
void install_paragraph_area_provider();
void uninstall_paragraph_area_provider();

}  // namespace svgscene

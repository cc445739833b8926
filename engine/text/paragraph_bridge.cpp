#include "text/paragraph_bridge.h"

namespace svgscene {

bool paragraph_engine_available() { return false; }

void install_paragraph_area_provider() {}

void uninstall_paragraph_area_provider() {}

}  // namespace svgscene

#include "scene/paint_ref.h"

namespace svgscene {

std::string paint_ref_id(std::string_view value) {
  if (value.substr(0, 4) != "url(") return {};
  const std::size_t hash = value.find('#');
  if (hash == std::string_view::npos) return {};
  std::size_t end = value.find(')', hash + 1);
  if (end == std::string_view::npos) end = value.size();
  std::string_view id = value.substr(hash + 1, end - hash - 1);
  while (!id.empty() && (id.back() == ' ' || id.back() == '"' || id.back() == '\'')) {
    id.remove_suffix(1);
  }
  return std::string(id);
}

}  // namespace svgscene

/*
 * Hands out the IMAGIRO_VERSION macro as the library's version text.
 */
#include "imagiro/imagiro.hpp"

namespace imagiro {

std::string_view Version() { return IMAGIRO_VERSION; }

}  // namespace imagiro

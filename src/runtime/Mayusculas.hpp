// Names matched without regard to case, letter by letter, for every letter
// that has a case (UTF-8 names; bytes that are not UTF-8 match only
// themselves).
#pragma once

#include <string>
#include <string_view>

namespace imagiro {

bool IgualSinMayusculas(std::string_view a, std::string_view b);

// The path to open: the path itself when it exists; else each of its
// components that does not exist as written is replaced by the entry of its
// folder that matches it without regard to case (the first in byte order).
// The path as given when some component matches nothing.
std::string ResolverMayusculas(const std::string& ruta);

}  // namespace imagiro

// What imagiro-cli writes for people: control characters made visible, and
// messages about a file that name it.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace imagiro {

// The text with every control character (C0, DEL and the C1 range in UTF-8)
// written as an escape, as `ls -b` does: \a \b \t \n \v \f \r, \\ for the
// backslash, \ooo in octal for the rest. Every other byte is kept.
std::string Escapar(std::string_view texto);

// "imagiro-cli: TEXTO", escaped, on a line of its own.
void Avisar(std::ostream& errores, std::string_view texto);
// "imagiro-cli: ARCHIVO: TEXTO", escaped.
void AvisarDe(std::ostream& errores, std::string_view archivo, std::string_view texto);

}  // namespace imagiro

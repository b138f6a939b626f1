/*
 * Writes the program's messages, with control characters turned into visible escapes. Avisar and
 * AvisarDe pass their text through Escapar and add the line break themselves, so one message stays
 * on one line whatever a file name contains.
 */
#include "cli/Mensajes.hpp"

#include <ostream>

namespace imagiro {

namespace {

// Three digits from the top bits down: 0x1b is 0, 3, 3 and becomes \033.
void Octal(std::string& salida, unsigned byte) {
  salida += '\\';
  salida += static_cast<char>('0' + ((byte >> 6) & 7u));
  salida += static_cast<char>('0' + ((byte >> 3) & 7u));
  salida += static_cast<char>('0' + (byte & 7u));
}

}  // namespace

std::string Escapar(std::string_view texto) {
  std::string salida;
  salida.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    // Unsigned, because a plain char may be negative and would then not match 0xc2 below.
    const auto byte = static_cast<unsigned char>(texto[i]);
    switch (byte) {
      case '\a': salida += "\\a"; continue;
      case '\b': salida += "\\b"; continue;
      case '\t': salida += "\\t"; continue;
      case '\n': salida += "\\n"; continue;
      case '\v': salida += "\\v"; continue;
      case '\f': salida += "\\f"; continue;
      case '\r': salida += "\\r"; continue;
      case '\\': salida += "\\\\"; continue;
      default: break;
    }
    if (byte < 0x20 || byte == 0x7f) {
      Octal(salida, byte);
    } else if (byte == 0xc2 && i + 1 < texto.size() &&
               static_cast<unsigned char>(texto[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(texto[i + 1]) <= 0x9f) {
      // U+0080 to U+009F: terminals take them as controls too.
      Octal(salida, byte);
      // Takes the second byte too and steps over it: 0xc2 0x85 becomes \302\205.
      Octal(salida, static_cast<unsigned char>(texto[++i]));
    } else {
      salida += static_cast<char>(byte);
    }
  }
  return salida;
}

void Avisar(std::ostream& errores, std::string_view texto) {
  errores << "imagiro-cli: " << Escapar(texto) << '\n';
}

void AvisarDe(std::ostream& errores, std::string_view archivo, std::string_view texto) {
  errores << "imagiro-cli: " << Escapar(archivo) << ": " << Escapar(texto) << '\n';
}

}  // namespace imagiro

/*
 * Turns a run-time I/O code into its message, and the exception hands code and text together to
 * its base.
 */
#include "runtime/Errores.hpp"

namespace imagiro {

std::string TextoErrorES(int codigo) {
  switch (codigo) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 15: return "Invalid drive";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    // A code with no text of its own keeps its number: 103 gives "I/O error 103".
    default: return "I/O error " + std::to_string(codigo);
  }
}

EInOutError::EInOutError(int codigo) : ErrorES(codigo, TextoErrorES(codigo)) {}

}  // namespace imagiro

// Exceptions that abandon a command. The command's boundary (the GUI's
// standard error box, the CLI's main) catches ErrorImagiro and reports it.
#pragma once

#include <string>

#include "imagiro/tipos.hpp"

namespace imagiro {

// The library's errors (imagiro/tipos.hpp) are the run-time layer's.
using ErrorImagiro = Error;

// A failed automatic I/O check; carries the run time's error code.
class EInOutError : public ErrorES {
 public:
  explicit EInOutError(int codigo);
};

// The run time's arithmetic error (division by zero, overflow of a real).
class EErrorAritmetico : public Error {
 public:
  using Error::Error;
};

// A file that cannot be drawn or converted as it stands; the text says why.
class EImagenNoValida : public ErrorImagen {
 public:
  using ErrorImagen::ErrorImagen;
};

// The command ends here; its one message has been shown already.
class EAbandono : public Error {
 public:
  EAbandono() : Error("") {}
};

// The run time's standard text for an I/O error code.
std::string TextoErrorES(int codigo);

}  // namespace imagiro

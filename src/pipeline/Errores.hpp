// Exceptions that abandon a command. The command's boundary (the GUI's
// standard error box, the CLI's main) catches ErrorImagiro and reports it.
#pragma once

#include <stdexcept>
#include <string>

namespace imagiro {

class ErrorImagiro : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failed automatic I/O check; carries the run time's error code.
class EInOutError : public ErrorImagiro {
 public:
  explicit EInOutError(int codigo);
  int Codigo() const { return codigo_; }

 private:
  int codigo_;
};

// The run time's arithmetic error (division by zero, overflow of a real).
class EErrorAritmetico : public ErrorImagiro {
 public:
  using ErrorImagiro::ErrorImagiro;
};

// A file that cannot be drawn or converted as it stands; the text says why.
class EImagenNoValida : public ErrorImagiro {
 public:
  using ErrorImagiro::ErrorImagiro;
};

// The command ends here; its one message has been shown already.
class EAbandono : public ErrorImagiro {
 public:
  EAbandono() : ErrorImagiro("") {}
};

// The run time's standard text for an I/O error code.
std::string TextoErrorES(int codigo);

}  // namespace imagiro

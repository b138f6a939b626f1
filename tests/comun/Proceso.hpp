// imagiro-cli as a child process: its exit, its standard error and its peak
// memory, or a run watched from outside and killed half-way.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "comun/Ayuda.hpp"

namespace imagiro::prueba {

struct Final {
  bool por_senal = false;  // killed by a signal
  int estado = -1;         // exit status, or the signal's number
  std::string errores;     // all it wrote to standard error
  long memoria_kb = 0;     // peak resident memory
};

class ProcesoCli {
 public:
  // Starts `antes... IMAGIRO_CLI args...`; `antes` may name a program that
  // runs the CLI in turn (setpriv, for one).
  explicit ProcesoCli(const std::vector<std::string>& args,
                      const std::vector<std::string>& antes = {});
  ~ProcesoCli();
  ProcesoCli(const ProcesoCli&) = delete;
  ProcesoCli& operator=(const ProcesoCli&) = delete;

  // Bytes the child has written so far; -1 once it has ended.
  long long BytesEscritos();
  void Matar();
  Final Esperar();

 private:
  CarpetaTemporal dir_;
  pid_t pid_ = -1;
  bool esperado_ = false;
  Final final_;
};

// Runs the CLI to its end.
Final EjecutarCliHijo(const std::vector<std::string>& args,
                      const std::vector<std::string>& antes = {});

}  // namespace imagiro::prueba

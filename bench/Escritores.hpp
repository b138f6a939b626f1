// The files the benchmarks read, one writer per kind, each as a typical
// writer of that format lays it out.
#pragma once

#include <cstdint>
#include <vector>

#include "Entradas.hpp"

namespace imagiro::bench {

using Bytes = std::vector<std::uint8_t>;
using Escritor = Bytes (*)(const Entrada&);

Bytes EscribirQIM(const Entrada& e);
Bytes EscribirPIC(const Entrada& e);  // 512 × 512 grey levels only
Bytes EscribirPCX8(const Entrada& e);
Bytes EscribirBMP8(const Entrada& e);
Bytes EscribirBMP24(const Entrada& e);
Bytes EscribirBMPRLE8(const Entrada& e);
Bytes EscribirTGA1(const Entrada& e);
Bytes EscribirTGA2(const Entrada& e);
Bytes EscribirTGA10(const Entrada& e);

}  // namespace imagiro::bench

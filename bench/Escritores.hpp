// The files the benchmarks read, one writer per kind, each as a typical
// writer of that format lays it out.
#pragma once

#include <cstdint>
#include <vector>

#include "Entradas.hpp"

namespace imagiro::bench {

using Octetos = std::vector<std::uint8_t>;
using Escritor = Octetos (*)(const Entrada&);

Octetos EscribirQIM(const Entrada& e);
Octetos EscribirPIC(const Entrada& e);  // 512 × 512 grey levels only
Octetos EscribirPCX8(const Entrada& e);
Octetos EscribirBMP8(const Entrada& e);
Octetos EscribirBMP24(const Entrada& e);
Octetos EscribirBMPRLE8(const Entrada& e);
Octetos EscribirGIF256(const Entrada& e);
Octetos EscribirGIF2(const Entrada& e);
Octetos EscribirGIFEntrelazado(const Entrada& e);  // 256 colours
Octetos EscribirTGA1(const Entrada& e);
Octetos EscribirTGA2(const Entrada& e);
Octetos EscribirTGA10(const Entrada& e);
Octetos EscribirPNG24(const Entrada& e);  // RGB, 8 bits
Octetos EscribirPNG8(const Entrada& e);   // 256-colour palette
Octetos EscribirJPEG(const Entrada& e);   // quality 90, 4:2:0

}  // namespace imagiro::bench

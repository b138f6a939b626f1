// The one table of the run: a row per format and operation, and per size a
// cell for ours, each peer and a memcpy, filled from the benchmarks' speeds
// in megapixels per second.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Pares.hpp"

namespace imagiro::bench {

// 4096² is also the size of the QIM load measured against memcpy on its own.
inline constexpr std::int32_t kLados[] = {512, 2048, 4096, 8192};

// Goals of a row; 0 where there is none.
struct Metas {
  double mejor_par = 0;  // ours over the fastest peer
  double giflib = 0;     // ours over giflib
  double memcpy = 0;     // ours over a memcpy of the decoded bytes
};

enum class Columna { Nuestro, Qt, Stb, Magick, Giflib, Memcpy };
Columna ColumnaDe(Par p);

// A new row at the end of the table; returns its number.
int AnadirFila(std::string titulo, Metas metas);
// The benchmark named `nombre` fills (fila, lado, columna); the memcpy of a
// size belongs to no row (fila -1).
void Anotar(const std::string& nombre, int fila, std::int32_t lado, Columna columna);

// Megapixels of a picture of lado × lado, counted per iteration.
void Pixeles(benchmark::State& s, std::int32_t lado);

class Reporte : public benchmark::ConsoleReporter {
 public:
  // The speeds reported from now on are of round `ronda` (0 first).
  void Ronda(int ronda) {
    ronda_ = ronda;
    rondas_ = std::max(rondas_, ronda + 1);
  }
  void ReportRuns(const std::vector<Run>& runs) override;
  // The table in Markdown, then the goals that were missed and the errors.
  void Imprimir() const;

 private:
  int ronda_ = 0;
  int rondas_ = 1;
};

}  // namespace imagiro::bench

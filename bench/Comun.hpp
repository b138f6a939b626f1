// What the benchmarks share: scratch files and the ratios printed after the
// run (ours against a baseline measured in the same run).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace imagiro::bench {

// A file in a scratch folder that lives as long as the program.
std::string ArchivoTemporal(const std::string& nombre, const std::vector<std::uint8_t>& bytes);

// After the run, prints bytes per second of `nuestro` divided by that of
// `referencia` (benchmark names as reported), with `objetivo` as the goal.
void Razon(const std::string& titulo, const std::string& nuestro, const std::string& referencia,
           double objetivo);

// Runs `informe` after the run, once the ratios are printed.
void AlFinal(std::function<void()> informe);

// Sets the bytes processed per iteration.
inline void Bytes(benchmark::State& s, std::size_t bytes) {
  s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) * static_cast<std::int64_t>(bytes));
}

}  // namespace imagiro::bench

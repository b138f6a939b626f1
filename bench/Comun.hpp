// What the benchmarks share: scratch files, reports printed after the run,
// and the bytes counted per iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace imagiro::bench {

// A folder that lives as long as the program (in /dev/shm when TMPDIR is unset).
const std::filesystem::path& CarpetaTemporal();

// A file in that folder with these bytes.
std::string ArchivoTemporal(const std::string& nombre, const std::vector<std::uint8_t>& bytes);

// Runs `informe` after the run, once the table is printed.
void AlFinal(std::function<void()> informe);
void InformesFinales();

// Sets the bytes processed per iteration.
inline void Bytes(benchmark::State& s, std::size_t bytes) {
  s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) * static_cast<std::int64_t>(bytes));
}

}  // namespace imagiro::bench

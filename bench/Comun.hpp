// Scratch files of the benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace imagiro::bench {

// A folder that lives as long as the program (in /dev/shm when TMPDIR is unset).
const std::filesystem::path& CarpetaTemporal();

// A file in that folder with these bytes.
std::string ArchivoTemporal(const std::string& nombre, const std::vector<std::uint8_t>& bytes);

}  // namespace imagiro::bench

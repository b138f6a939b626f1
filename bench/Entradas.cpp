/*
 * Generates the test pictures by arithmetic alone, the same in each run. Plasma builds a height
 * field from the hash in Azar, Niveles folds it into bytes, and Generar combines such fields into
 * the indexed, two-colour and RGB versions of one Entrada. EntradaDe is the way in and keeps each
 * size once made.
 */
#include "Entradas.hpp"

#include <cmath>
#include <map>

namespace imagiro::bench {

namespace {

constexpr std::uint64_t kSemilla = 20240601;

// A value in [-1, 1) from the position alone.
double Azar(std::uint64_t semilla, std::uint64_t x, std::uint64_t y) {
  // Puts x in the high and y in the low 32 bits, so each position starts from a different value
  // for a given seed.
  std::uint64_t z = semilla * 0x9E3779B97F4A7C15ull + (x << 32 | y);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 53 bits times 2^-52 lie in [0, 2), and subtracting 1 gives [-1, 1).
  return static_cast<double>(z >> 11) * 0x1.0p-52 - 1.0;
}

// Diamond-square over a (lado + 1)² grid; a step of s pixels moves by up to
// 0.6 × s^0.8 levels, whatever the size.
std::vector<float> Plasma(std::int32_t lado, std::uint64_t semilla) {
  // One more than the side, so both borders are grid points. The side must be a power of two, or
  // the halved steps would miss points.
  const auto n = static_cast<std::size_t>(lado) + 1;
  std::vector<float> h(n * n, 0.0f);
  auto at = [&](std::size_t x, std::size_t y) -> float& { return h[y * n + x]; };
  for (std::size_t s = static_cast<std::size_t>(lado); s > 1; s /= 2) {
    const std::size_t m = s / 2;
    const double amplitud = 0.6 * std::pow(static_cast<double>(s), 0.8);
    // Centres of the squares first: with s = 512 this sets only (256, 256). The next pass averages
    // these centres, so the order matters.
    for (std::size_t y = m; y < n; y += s) {
      for (std::size_t x = m; x < n; x += s) {
        const float media = (at(x - m, y - m) + at(x + m, y - m) + at(x - m, y + m) + at(x + m, y + m)) / 4;
        at(x, y) = media + static_cast<float>(amplitud * Azar(semilla, x, y));
      }
    }
    for (std::size_t y = 0; y < n; y += m) {
      // Midpoints of the edges: row 0 starts at x = m, row m at x = 0. On the border one neighbour
      // is missing, hence the count.
      for (std::size_t x = (y / m) % 2 == 0 ? m : 0; x < n; x += s) {
        float suma = 0;
        int cuenta = 0;
        if (x >= m) suma += at(x - m, y), ++cuenta;
        if (x + m < n) suma += at(x + m, y), ++cuenta;
        if (y >= m) suma += at(x, y - m), ++cuenta;
        if (y + m < n) suma += at(x, y + m), ++cuenta;
        at(x, y) = suma / static_cast<float>(cuenta) + static_cast<float>(amplitud * Azar(semilla, x, y));
      }
    }
  }
  return h;
}

// The field as levels 0..255, folding back at each end.
std::vector<std::uint8_t> Niveles(const std::vector<float>& h, std::int32_t lado, float desplazamiento) {
  const auto l = static_cast<std::size_t>(lado);
  std::vector<std::uint8_t> v(l * l);
  for (std::size_t y = 0; y < l; ++y) {
    for (std::size_t x = 0; x < l; ++x) {
      // The mask wraps negatives too, and the upper half is mirrored: 300 becomes 211, 256 becomes
      // 255, and -1 becomes 511 and then 0.
      const auto t = static_cast<long>(std::floor(h[y * (l + 1) + x] + desplazamiento)) & 511;
      v[y * l + x] = static_cast<std::uint8_t>(t < 256 ? t : 511 - t);
    }
  }
  return v;
}

Entrada Generar(std::int32_t lado) {
  Entrada e;
  e.lado = lado;
  e.indices = Niveles(Plasma(lado, kSemilla), lado, 128);
  e.bilevel.resize(e.indices.size());
  for (std::size_t i = 0; i < e.indices.size(); ++i) e.bilevel[i] = e.indices[i] < 128 ? 0 : 1;
  for (std::size_t i = 0; i < e.paleta.size(); ++i) {  // a smooth ramp through warm and cold colours
    const double t = static_cast<double>(i) / 255.0;
    e.paleta[i] = {static_cast<std::uint8_t>(127.5 + 127.5 * std::sin(6.283 * t)),
                   static_cast<std::uint8_t>(127.5 + 127.5 * std::sin(6.283 * t + 2.1)),
                   static_cast<std::uint8_t>(255.0 * t)};
  }
  e.rgb.resize(e.indices.size() * 3);
  for (int c = 0; c < 3; ++c) {
    // Red reuses the indices; green and blue get seeds of their own and offsets of 64 and 128.
    const std::vector<std::uint8_t> canal =
        c == 0 ? e.indices : Niveles(Plasma(lado, kSemilla + static_cast<std::uint64_t>(c)), lado, static_cast<float>(64 * c));
    for (std::size_t i = 0; i < canal.size(); ++i) e.rgb[3 * i + static_cast<std::size_t>(c)] = canal[i];
  }
  return e;
}

}  // namespace

// Map elements stay in place, so a returned reference survives the creation of other sizes.
const Entrada& EntradaDe(std::int32_t lado) {
  static std::map<std::int32_t, Entrada> hechas;
  auto it = hechas.find(lado);
  if (it == hechas.end()) it = hechas.emplace(lado, Generar(lado)).first;
  return it->second;
}

}  // namespace imagiro::bench

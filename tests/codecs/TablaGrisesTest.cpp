// The luminance table of the QIM to PIC conversion, checked against 6-byte
// real arithmetic done here in exact integers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "codecs/PIC.hpp"

namespace imagiro {
namespace {

using codec::pic::Formula;
// Wide enough for exact work: a 40-bit significand times an 8-bit channel takes 48 bits, and the
// shifts that align a sum add only a few more.
__extension__ typedef unsigned __int128 u128;

int Bits(u128 n) {
  int b = 0;
  while (n != 0) {
    n >>= 1;
    ++b;
  }
  return b;
}

// n × 2^e, exactly.
struct Exacto {
  u128 n = 0;
  int e = 0;
};

// To a 40-bit significand, ties to even.
Exacto A40Bits(Exacto x) {
  // Bits beyond the 40 kept. Shorter values, zero included, pass through exact and are not
  // normalized.
  const int sobra = Bits(x.n) - 40;
  if (sobra <= 0) return x;
  const u128 resto = x.n & ((u128{1} << sobra) - 1);
  const u128 mitad = u128{1} << (sobra - 1);
  u128 q = x.n >> sobra;
  // The carry may make q 2^40, which has 41 bits; it is a power of two, so the value is still
  // exact.
  if (resto > mitad || (resto == mitad && (q & 1) != 0)) ++q;
  return {q, x.e + sobra};
}

// Shifts the term with the larger exponent left, so no bit is lost before the single rounding of
// the sum.
Exacto Sumar(Exacto a, Exacto b) {
  const int e = std::min(a.e, b.e);
  return A40Bits({(a.n << (a.e - e)) + (b.n << (b.e - e)), e});
}

// Halves away from zero (the values here are never negative).
std::int64_t RedondearExacto(Exacto x) {
  if (x.e >= 0) return static_cast<std::int64_t>(x.n << x.e);
  // Splits at the binary point: 22.5 gives 22 and a fraction of exactly half, which the doubled
  // comparison sends up to 23.
  const u128 entero = x.n >> -x.e;
  const u128 fraccion = x.n & ((u128{1} << -x.e) - 1);
  return static_cast<std::int64_t>(entero + (2 * fraccion >= (u128{1} << -x.e) ? 1 : 0));
}

// The nearest real of 40 significant bits to milesimas / 1000 (0 < x < 1).
Exacto Coeficiente(std::uint64_t milesimas) {
  // The smallest shift that brings the quotient to 2^39, so that it has exactly 40 bits: 41 for
  // 299. A zero would never get there.
  int s = 0;
  while ((u128{milesimas} << s) / 1000 < (u128{1} << 39)) ++s;
  const u128 num = u128{milesimas} << s;
  u128 m = num / 1000;
  const u128 resto = num % 1000;
  EXPECT_NE(2 * resto, u128{1000}) << "a decimal exactly between two reals";
  if (2 * resto > 1000) ++m;
  // Rounding up reached 2^40: halve it and raise the exponent by one, to keep 40 bits and the same
  // value.
  if (m == (u128{1} << 40)) return {m >> 1, 1 - s};
  return {m, -s};
}

// Weights in thousandths, so that decimal luminances stay integers. Each set adds up to 1000,
// which keeps a grey at its own level.
struct Milesimas {
  std::uint64_t r, g, b;
};
constexpr Milesimas kAmericana{299, 587, 114};
constexpr Milesimas kEuropea{222, 707, 71};

// Rounds to 40 bits after every step: the three products, red plus green, then that sum plus blue.
// The order matters, since another grouping may round differently and turn a tie the other way.
std::int64_t GrisExacto(const Milesimas& k, ColorRGB c) {
  const Exacto cr = Coeficiente(k.r), cg = Coeficiente(k.g), cb = Coeficiente(k.b);
  const Exacto r = A40Bits({cr.n * c.r, cr.e});
  const Exacto g = A40Bits({cg.n * c.g, cg.e});
  const Exacto b = A40Bits({cb.n * c.b, cb.e});
  return RedondearExacto(Sumar(Sumar(r, g), b));
}

// Exact, as 40 bits fit in the 53 of a double; the coefficients can therefore be compared with
// EXPECT_EQ.
double Valor(Exacto x) { return std::ldexp(static_cast<double>(x.n), x.e); }

TEST(TablaGrises, CoefficientsAreTheNearestRealsToTheDecimals) {
  const auto& am = codec::pic::CoeficientesDe(Formula::Americana);
  const auto& eu = codec::pic::CoeficientesDe(Formula::Europea);
  EXPECT_EQ(am.rojo.Valor(), Valor(Coeficiente(299)));
  EXPECT_EQ(am.verde.Valor(), Valor(Coeficiente(587)));
  EXPECT_EQ(am.azul.Valor(), Valor(Coeficiente(114)));
  EXPECT_EQ(eu.rojo.Valor(), Valor(Coeficiente(222)));
  EXPECT_EQ(eu.verde.Valor(), Valor(Coeficiente(707)));
  EXPECT_EQ(eu.azul.Valor(), Valor(Coeficiente(71)));
}

struct Caso {
  ColorRGB color;
  std::uint8_t americana, europea;
};

struct Empate {
  ColorRGB color;
  Formula formula;
  std::uint8_t gris;
};

// Decimal luminance k.5; the rounding in doubles goes down for the first and
// third.
TEST(TablaGrises, PinnedTies) {
  // Each weighted sum ends in exactly 500 thousandths: 587 × 36 + 114 × 12 = 22500. The last case
  // goes down, the others up.
  const Empate casos[] = {
      {{0, 36, 12}, Formula::Americana, 23},  // 22.5
      {{63, 127, 1}, Formula::Americana, 93},  // 93.5
      {{0, 26, 58}, Formula::Europea, 23},    // 22.5
      {{1, 116, 46}, Formula::Europea, 85},   // 85.5
  };
  for (const Empate& c : casos) {
    Paleta p{};
    p[7] = c.color;
    // The blue value differs in every case, so it tells which one failed; int() prints it as a
    // number, not a character.
    EXPECT_EQ(codec::pic::TablaGrises(p, c.formula)[7], c.gris) << int(c.color.b);
  }
}

TEST(TablaGrises, KnownColours) {
  // For {200, 100, 50} the decimals are 59.8 + 58.7 + 5.7 = 124.2 and 44.4 + 70.7 + 3.55 = 118.65,
  // hence 124 and 119.
  const Caso casos[] = {
      {{255, 0, 0}, 76, 57},     {{0, 255, 0}, 150, 180},   {{0, 0, 255}, 29, 18},
      {{200, 100, 50}, 124, 119}, {{255, 255, 255}, 255, 255}, {{0, 0, 0}, 0, 0},
  };
  Paleta p{};
  for (std::size_t i = 0; i < std::size(casos); ++i) p[i] = casos[i].color;
  const auto am = codec::pic::TablaGrises(p, Formula::Americana);
  const auto eu = codec::pic::TablaGrises(p, Formula::Europea);
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    EXPECT_EQ(am[i], casos[i].americana) << i;
    EXPECT_EQ(eu[i], casos[i].europea) << i;
  }
}

TEST(TablaGrises, GreyRampStaysTheSame) {
  Paleta p{};
  for (int i = 0; i < 256; ++i) p[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
  for (Formula f : {Formula::Americana, Formula::Europea}) {
    const auto t = codec::pic::TablaGrises(p, f);
    // With equal channels the weights add up to one, so any rounding error left must stay below
    // half a level.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], i);
  }
}

// Every colour whose decimal luminance ends in exactly .5: the 6-byte
// products and sums decide which way it goes.
TEST(TablaGrises, EveryDecimalTieGoesWhereTheSixByteArithmeticSends) {
  for (const auto& [formula, k] : {std::pair{Formula::Americana, kAmericana},
                                   std::pair{Formula::Europea, kEuropea}}) {
    std::vector<ColorRGB> empates;
    for (std::uint64_t r = 0; r < 256; ++r) {
      for (std::uint64_t g = 0; g < 256; ++g) {
        for (std::uint64_t b = 0; b < 256; ++b) {
          // Integer thousandths find the ties with no rounding of their own.
          if ((k.r * r + k.g * g + k.b * b) % 1000 == 500) {
            empates.push_back({std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
          }
        }
      }
    }
    // Without ties the loop below would check nothing and pass.
    ASSERT_GT(empates.size(), 10000u);
    std::size_t arriba = 0;
    // One palette holds 256 ties; the last may be partly filled, and only its first n entries are
    // checked.
    for (std::size_t i = 0; i < empates.size(); i += 256) {
      Paleta p{};
      const std::size_t n = std::min<std::size_t>(256, empates.size() - i);
      for (std::size_t j = 0; j < n; ++j) p[j] = empates[i + j];
      const auto t = codec::pic::TablaGrises(p, formula);
      for (std::size_t j = 0; j < n; ++j) {
        const ColorRGB c = p[j];
        // The division truncates, so a tie at 22.5 gives 22 and the table may hold only 22 or 23.
        const std::int64_t abajo = (k.r * c.r + k.g * c.g + k.b * c.b) / 1000;
        ASSERT_EQ(t[j], GrisExacto(k, c)) << int(c.r) << " " << int(c.g) << " " << int(c.b);
        ASSERT_TRUE(t[j] == abajo || t[j] == abajo + 1);
        arriba += t[j] == abajo + 1;
      }
    }
    // Ties go both ways: the table is not a plain rounding of the decimal.
    EXPECT_GT(arriba, 0u);
    EXPECT_LT(arriba, empates.size());
  }
}

}  // namespace
}  // namespace imagiro

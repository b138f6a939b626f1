#include "real48/Real48.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/Errores.hpp"

namespace imagiro {
namespace {

TEST(Real48, ResultsKeepFortyBitsRoundedToEven) {
  // 1 + 2^-40 is a tie between 1 and 1 + 2^-39: to even, 1.
  const Real48 uno = Real48::DeEntero(1);
  EXPECT_EQ((uno + Real48::De(std::ldexp(1.0, -40))).Valor(), 1.0);
  // 1 + 3 × 2^-40 is a tie between 1 + 2^-39 and 1 + 2^-38: to even, the latter.
  EXPECT_EQ((uno + Real48::De(3 * std::ldexp(1.0, -40))).Valor(), 1.0 + std::ldexp(1.0, -38));
  // Just above the tie rounds up, even when the double sum lands on the tie.
  const Real48 casi = Real48::De(std::ldexp(1.0, -40) + std::ldexp(1.0, -79));
  EXPECT_EQ((uno + casi).Valor(), 1.0 + std::ldexp(1.0, -39));
  // 1/3 has 40 significant bits.
  const double tercio = (uno / Real48::DeEntero(3)).Valor();
  EXPECT_EQ(tercio, std::ldexp(std::round(std::ldexp(1.0 / 3, 41)), -41));
}

TEST(Real48, DivisionByZeroAndOverflowAreArithmeticErrors) {
  EXPECT_THROW(Real48::DeEntero(1) / Real48::DeEntero(0), EErrorAritmetico);
  EXPECT_THROW(PasoProgreso(0), EErrorAritmetico);
  const Real48 grande = Real48::De(1e38);
  EXPECT_THROW(grande * grande, EErrorAritmetico);
  // The text is copied out: the exception dies with its handler.
  EXPECT_EQ([]() -> std::string {
    try {
      PasoProgreso(0);
    } catch (const EErrorAritmetico& e) {
      return e.what();
    }
    return "";
  }(), "Division by zero");
}

TEST(Real48, RoundHalvesAwayFromZeroAndExtendedHalvesToEven) {
  const std::pair<double, std::int64_t> lejos[] = {{0.5, 1}, {1.5, 2}, {2.5, 3}, {-2.5, -3}, {2.4, 2}};
  for (const auto& [x, r] : lejos) EXPECT_EQ(Round(Real48::De(x)), r) << x;
  const std::pair<long double, std::int64_t> par[] = {{0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {12.5L, 12}, {-2.5L, -2}};
  for (const auto& [x, r] : par) EXPECT_EQ(RedondearPar(x), r);
}

TEST(Real48, ProgressOfThreeRowsAnd512Rows) {
  const Real48 tres = PasoProgreso(3);
  EXPECT_EQ(ValorProgreso(tres, 0), 0);
  EXPECT_EQ(ValorProgreso(tres, 1), 33);
  EXPECT_EQ(ValorProgreso(tres, 2), 67);
  EXPECT_EQ(ValorProgreso(tres, 3), 100);
  const Real48 paso512 = PasoProgreso(512);
  EXPECT_EQ(paso512.Valor(), 0.1953125);
  EXPECT_EQ(ValorProgreso(paso512, 64), 13);            // halves away from zero
  EXPECT_EQ(RedondearPar(64 * 0.1953125L), 12);         // halves to even
  for (std::int64_t filas : {1, 7, 100, 333, 4096, 65535}) {
    EXPECT_EQ(ValorProgreso(PasoProgreso(filas), filas), 100) << filas;
  }
}

}  // namespace
}  // namespace imagiro

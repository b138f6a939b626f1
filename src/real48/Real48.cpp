#include "real48/Real48.hpp"

#include <cmath>
#include <limits>

#include "runtime/Errores.hpp"

namespace imagiro {

namespace {

constexpr int kBitsSignificando = 40;
// Largest 6-byte real: (2 − 2^−39) × 2^127; smallest normal: 2^−128.
const double kMaximo = std::ldexp(2.0 - std::ldexp(1.0, -39), 127);
const double kMinimo = std::ldexp(1.0, -128);

}  // namespace

Real48 Real48::Redondear(double aprox, double error) {
  if (!std::isfinite(aprox)) throw EErrorAritmetico("Floating point overflow");
  if (aprox == 0.0) return Real48(0.0);
  int exp = 0;
  std::frexp(aprox, &exp);  // |aprox| = m × 2^exp, 0.5 ≤ m < 1
  // Scale so that the 40 significant bits are the integer part.
  const double escalado = std::ldexp(aprox, kBitsSignificando - exp);
  double entero = std::trunc(escalado);
  const double resto = escalado - entero;  // exact: below one unit of the 40th bit
  const double mitad = std::copysign(0.5, escalado);
  if (std::fabs(resto) > 0.5) {
    entero += std::copysign(1.0, escalado);
  } else if (std::fabs(resto) == 0.5) {
    // A tie in the double: the exact result's side decides; a real tie goes
    // to the even significand.
    const bool hacia_fuera = error == 0.0 ? std::fmod(entero, 2.0) != 0.0
                                          : (error > 0.0) == (escalado > 0.0);
    if (hacia_fuera) entero += 2.0 * mitad;
  }
  const double r = std::ldexp(entero, exp - kBitsSignificando);
  if (std::fabs(r) > kMaximo) throw EErrorAritmetico("Floating point overflow");
  if (std::fabs(r) < kMinimo) return Real48(0.0);
  return Real48(r);
}

Real48 Real48::De(double valor) { return Redondear(valor, 0.0); }

Real48 operator+(Real48 a, Real48 b) {
  const double s = a.valor_ + b.valor_;
  // Two-sum: the exact error of the double sum.
  const double bb = s - a.valor_;
  const double e = (a.valor_ - (s - bb)) + (b.valor_ - bb);
  return Real48::Redondear(s, e);
}

Real48 operator-(Real48 a, Real48 b) { return a + Real48(-b.valor_); }

Real48 operator*(Real48 a, Real48 b) {
  const double p = a.valor_ * b.valor_;
  return Real48::Redondear(p, std::fma(a.valor_, b.valor_, -p));
}

Real48 operator/(Real48 a, Real48 b) {
  if (b.valor_ == 0.0) throw EErrorAritmetico("Division by zero");
  const double q = a.valor_ / b.valor_;
  // a − q × b has the sign of (exact − q) × b.
  const double r = std::fma(-q, b.valor_, a.valor_);
  return Real48::Redondear(q, b.valor_ > 0.0 ? r : -r);
}

std::int64_t Round(Real48 x) {
  const double r = std::round(x.Valor());  // halves away from zero
  if (!(std::fabs(r) < 9.2e18)) throw EErrorAritmetico("Floating point overflow");
  return static_cast<std::int64_t>(r);
}

std::int64_t RedondearPar(long double x) {
  const long double r = std::nearbyint(x);  // default mode: nearest, ties to even
  if (!(std::fabs(r) < 9.2e18L)) throw EErrorAritmetico("Floating point overflow");
  return static_cast<std::int64_t>(r);
}

Real48 PasoProgreso(std::int64_t filas) {
  return Real48::DeEntero(100) / Real48::DeEntero(filas);
}

std::int32_t ValorProgreso(Real48 paso, std::int64_t n) {
  const std::int64_t v = Round(Real48::DeEntero(n) * paso);
  // Anything outside 0..100 is ignored by the gauge anyway.
  return v < -1 ? -1 : v > 101 ? 101 : static_cast<std::int32_t>(v);
}

}  // namespace imagiro

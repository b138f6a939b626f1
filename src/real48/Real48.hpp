// The run time's 6-byte real: a 40-bit significand and an exponent that
// reaches about 1.7e38. Every operation rounds its exact result to the
// nearest such real, ties to even; overflow and division by zero raise the
// arithmetic error. Values below the smallest normal real become 0.
#pragma once

#include <cstdint>

namespace imagiro {

class Real48 {
 public:
  constexpr Real48() = default;
  // From an integer (exact up to 2^40) or from a double, rounded.
  static Real48 De(double valor);
  static Real48 DeEntero(std::int64_t valor) { return De(static_cast<double>(valor)); }

  double Valor() const { return valor_; }

  friend Real48 operator+(Real48 a, Real48 b);
  friend Real48 operator-(Real48 a, Real48 b);
  friend Real48 operator*(Real48 a, Real48 b);
  friend Real48 operator/(Real48 a, Real48 b);
  friend bool operator==(Real48 a, Real48 b) { return a.valor_ == b.valor_; }

 private:
  explicit constexpr Real48(double v) : valor_(v) {}
  // `aprox` is the double nearest the exact result; `error` is the sign of
  // (exact − aprox): it decides a tie at 40 bits that the double hides.
  static Real48 Redondear(double aprox, double error);

  double valor_ = 0.0;
};

// Round: to the nearest integer, halves away from zero.
std::int64_t Round(Real48 x);

// Rounding of an extended-precision value to the nearest integer, halves
// to even.
std::int64_t RedondearPar(long double x);

// The usual progress step: 100 / filas as a 6-byte real (an arithmetic
// error when filas is 0).
Real48 PasoProgreso(std::int64_t filas);
// Round(n × paso): the gauge value after n rows.
std::int32_t ValorProgreso(Real48 paso, std::int64_t n);

}  // namespace imagiro

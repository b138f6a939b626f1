// The pieces of the QIM to PIC conversion (FormatoQIM::QIMaPIC).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "imagen/Imagen.hpp"
#include "real48/Real48.hpp"

namespace imagiro::FormatoQIM {

enum class Formula { Americana, Europea };

// American 0.299, 0.587, 0.114 (answering Yes); European 0.222, 0.707,
// 0.071 (answering No); each the nearest 6-byte real to the decimal.
struct Coeficientes {
  Real48 rojo, verde, azul;
};
const Coeficientes& CoeficientesDe(Formula formula);

// One grey level per palette index: Round((R × cR + G × cG) + B × cB) in
// 6-byte reals, each product rounded, then the sums in this order.
std::array<std::uint8_t, 256> TablaGrises(const Paleta& paleta, Formula formula);

// The PIC header template that comes with the program.
std::string PlantillaInstalada();

}  // namespace imagiro::FormatoQIM

// What every fuzz harness runs on its input, as the program would: the load
// through the headless viewer, the header listing, then the conversions that
// start from the format. Aborts when what they leave behind breaks a rule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imagen/Ruta.hpp"

namespace imagiro::fuzz {

int Probar(Formato formato, const std::uint8_t* datos, std::size_t n);

}  // namespace imagiro::fuzz

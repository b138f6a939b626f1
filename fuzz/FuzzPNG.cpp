/*
 * Feeds each libFuzzer input to Probar as a PNG file.
 */
#include "Arnes.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
  return imagiro::fuzz::Probar(imagiro::Formato::PNG, datos, n);
}

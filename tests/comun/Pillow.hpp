// Pillow, the Python imaging library, as the reference reader of the PNG and
// JPEG conformance tests, and pictures as red, green, blue bytes to compare.
#pragma once

#include <string>
#include <vector>

#include "codecs/Codec.hpp"
#include "comun/PPM.hpp"
#include "comun/Pares.hpp"  // HayPillow, kPython, Entre

namespace imagiro::prueba {

// Runs the fixtures' script (formats/guiones/pillow.py) with these arguments;
// true when it ended well.
bool Pillow(const std::vector<std::string>& argumentos);

// The picture as it is shown.
ImagenRGB RGBDe(const codec::Picture& imagen);

// The largest difference of one channel between two pictures of the same
// size; -1 when their sizes differ.
int DiferenciaMaxima(const ImagenRGB& a, const ImagenRGB& b);

}  // namespace imagiro::prueba

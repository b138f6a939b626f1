// The sample picture of the screenshots: a lake under hills at sunset,
// drawn in code.
#pragma once

#include <QImage>

namespace imagiro::capturas {

QImage Paisaje(int ancho, int alto);

}  // namespace imagiro::capturas

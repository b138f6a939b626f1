// The pictures as QImages over their own bytes, with no copy: a Bitmap as
// Indexed8 with its attached palette, a true-colour picture as RGB32. The
// QImage reads the picture's bytes, so the picture must outlive it; a picture
// without pixels gives a null QImage.
#pragma once

#include <QImage>

#include "imagen/Imagen.hpp"

namespace imagiro {

QImage ImagenQt(const Bitmap& bitmap);
QImage ImagenQt(const ImagenColor& imagen);

}  // namespace imagiro

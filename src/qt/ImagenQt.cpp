/*
 * Wraps both kinds of picture as QImages, passing each picture's own row stride so that Qt finds
 * the start of every row.
 */
#include "qt/ImagenQt.hpp"

namespace imagiro {

QImage ImagenQt(const Bitmap& bitmap) {
  if (bitmap.Ancho() <= 0 || bitmap.Alto() <= 0) return {};
  QImage imagen(bitmap.Datos(), bitmap.Ancho(), bitmap.Alto(), static_cast<qsizetype>(bitmap.Paso()),
                QImage::Format_Indexed8);
  QList<QRgb> colores;
  colores.reserve(256);
  // The table follows the palette's order, so pixel values index it unchanged.
  for (const ColorRGB& c : bitmap.PaletaAdjunta()) colores.push_back(qRgb(c.r, c.g, c.b));
  imagen.setColorTable(colores);
  return imagen;
}

QImage ImagenQt(const ImagenColor& imagen) {
  if (imagen.Ancho() <= 0 || imagen.Alto() <= 0) return {};
  // Each pixel is a 32-bit word with red in bits 16 to 23, as RGB32 lays it out.
  return QImage(reinterpret_cast<const uchar*>(imagen.Fila(0)), imagen.Ancho(), imagen.Alto(),
                static_cast<qsizetype>(imagen.Paso()), QImage::Format_RGB32);
}

}  // namespace imagiro

/*
 * Lets Qt read QIM and PIC pictures and write QIM ones through the public library. Reading
 * recognises the format from the first 12 bytes, decodes the whole device in memory and turns the
 * result into a QImage. Writing picks a palette according to the kind of QImage, encodes the file
 * in memory and sends it to the device in one call. Library errors become a warning and a false
 * result.
 */
#include "ManejadorImagiro.hpp"

#include <QImage>
#include <QIODevice>

#include <cstring>
#include <vector>

#include "imagiro/imagiro.hpp"

namespace {

// True colour is copied row by row, as 0xffRRGGBB is already the layout of Format_RGB32; indexed
// pictures are wrapped without copying.
QImage EnQImage(const imagiro::Imagen& imagen) {
  if (!imagen.indexada()) {
    QImage q(imagen.ancho(), imagen.alto(), QImage::Format_RGB32);
    for (std::int32_t y = 0; y < imagen.alto(); ++y) {
      std::memcpy(q.scanLine(y), imagen.color() + static_cast<std::size_t>(y) * imagen.ancho(),
                  static_cast<std::size_t>(imagen.ancho()) * 4);
    }
    return q;
  }
  // The picture's own rows, 4-byte aligned as Qt wants them, kept alive by
  // the QImage.
  const bool gris = imagen.formato() == imagiro::Formato::PIC;
  // A heap copy that shares the pixels. Qt's cleanup function deletes it with the last QImage
  // using the buffer, so the rows outlive the `imagen` passed in.
  auto* dueno = new imagiro::Imagen(imagen);
  QImage q(const_cast<uchar*>(imagen.indices()), imagen.ancho(), imagen.alto(),
           static_cast<qsizetype>(imagen.paso()), gris ? QImage::Format_Grayscale8 : QImage::Format_Indexed8,
           [](void* p) { delete static_cast<imagiro::Imagen*>(p); }, dueno);
  if (!gris) {
    QList<QRgb> tabla;
    for (const imagiro::ColorRGB& c : imagen.paleta()) tabla.push_back(qRgb(c.r, c.g, c.b));
    q.setColorTable(tabla);
  }
  return q;
}

// Entries past the end of a short table stay black: with 2 colours, 2 to 255 are {0, 0, 0}.
imagiro::Paleta PaletaDe(const QImage& q) {
  imagiro::Paleta paleta{};
  const QList<QRgb> tabla = q.colorTable();
  for (qsizetype i = 0; i < tabla.size() && i < 256; ++i) {
    paleta[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(qRed(tabla[i])),
                                           static_cast<std::uint8_t>(qGreen(tabla[i])),
                                           static_cast<std::uint8_t>(qBlue(tabla[i]))};
  }
  return paleta;
}

// A view, not a copy: `q` must stay alive and unchanged while it is used. Qt pads rows to 4 bytes,
// so a width of 5 has a step of 8.
imagiro::Pixeles PixelesDe(const QImage& q) {
  return {q.width(), q.height(), q.constBits(), static_cast<std::ptrdiff_t>(q.bytesPerLine())};
}

}  // namespace

// Peeking leaves the bytes in the device, so read() still gets the file from its start. PIC needs
// all 12 bytes, 9 before the mark and 3 of it.
QByteArray ManejadorImagiro::FormatoDe(QIODevice* dispositivo) {
  const QByteArray inicio = dispositivo->peek(12);
  if (inicio.startsWith("QI")) return "qim";
  if (inicio.size() == 12 && inicio.mid(9, 3) == "PIC") return "pic";
  return {};
}

bool ManejadorImagiro::canRead() const {
  const QByteArray formato = FormatoDe(device());
  if (formato.isEmpty()) return false;
  setFormat(formato);
  return true;
}

// Checks the format itself, so canRead() need not come first. On failure `*imagen` keeps its old
// value, though the device may have been consumed.
bool ManejadorImagiro::read(QImage* imagen) {
  const QByteArray formato = FormatoDe(device());
  if (formato.isEmpty()) return false;
  const QByteArray bytes = device()->readAll();
  try {
    *imagen = EnQImage(imagiro::LeerMemoria(bytes.constData(), static_cast<std::size_t>(bytes.size()),
                                            formato == "qim" ? imagiro::Formato::QIM : imagiro::Formato::PIC));
    return true;
  } catch (const imagiro::Error& e) {
    qWarning("QIM/PIC: %s", e.what());
    return false;
  }
}

bool ManejadorImagiro::write(const QImage& imagen) {
  try {
    std::vector<std::uint8_t> bytes;
    // Grey bytes serve directly as indices, since entry i of the palette is the grey i.
    if (imagen.format() == QImage::Format_Grayscale8) {
      imagiro::Paleta grises{};
      for (std::size_t i = 0; i < grises.size(); ++i) {
        const auto g = static_cast<std::uint8_t>(i);
        grises[i] = {g, g, g};
      }
      bytes = imagiro::CodificarQIM(PixelesDe(imagen), grises);
    } else if (imagen.format() == QImage::Format_Indexed8 ||
               (imagen.colorCount() > 0 && imagen.colorCount() <= 256)) {
      // Brings smaller depths, such as 1-bit pictures, to the one byte a pixel that the encoder
      // takes.
      const QImage indexada = imagen.convertToFormat(QImage::Format_Indexed8);
      bytes = imagiro::CodificarQIM(PixelesDe(indexada), PaletaDe(indexada));
    } else {
      // Above 256 colours, through the library's colour reducer (exact up
      // to 256 distinct colours).
      const QImage color = imagen.convertToFormat(QImage::Format_RGB32);
      const imagiro::ImagenReducida r = imagiro::ReducirColores(
          {color.width(), color.height(), reinterpret_cast<const std::uint32_t*>(color.constBits()),
           static_cast<std::ptrdiff_t>(color.bytesPerLine())});
      // The reduced indices have no row padding, so the step is the width and not the QImage's
      // bytes per line.
      bytes = imagiro::CodificarQIM({color.width(), color.height(), r.indices.data(), color.width()}, r.paleta);
    }
    // Encoding has finished by now, so an encoding error writes nothing; a short write counts as
    // failure.
    return device()->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
  } catch (const imagiro::Error& e) {
    qWarning("QIM: %s", e.what());
    return false;
  }
}

#include "cli/Render.hpp"

#include <QBuffer>
#include <QImage>

#include <vector>

#include "runtime/Archivo.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {

namespace {

void Escribir(const std::string& destino, const void* datos, std::size_t n) {
  Archivo f;
  f.Asignar(destino);
  f.Crear();
  f.EscribirBloque(datos, n);
  f.Cerrar();
}

QImage Envolver(const ImagenMostrada& imagen) {
  if (const auto* b = std::get_if<Bitmap>(&imagen)) {
    QImage q(b->Datos(), b->Ancho(), b->Alto(), static_cast<qsizetype>(b->Paso()),
             QImage::Format_Indexed8);
    QList<QRgb> tabla;
    for (const ColorRGB& c : b->PaletaAdjunta()) tabla.push_back(qRgb(c.r, c.g, c.b));
    q.setColorTable(tabla);
    return q;
  }
  if (const auto* c = std::get_if<ImagenColor>(&imagen)) {
    return QImage(reinterpret_cast<const uchar*>(c->Fila(0)), c->Ancho(), c->Alto(),
                  static_cast<qsizetype>(c->Paso()), QImage::Format_RGB32);
  }
  throw EImagenNoValida("No hay imagen que guardar");
}

}  // namespace

void EscribirPPM(const ImagenMostrada& imagen, const std::string& destino) {
  const auto* b = std::get_if<Bitmap>(&imagen);
  const auto* c = std::get_if<ImagenColor>(&imagen);
  if (b == nullptr && c == nullptr) throw EImagenNoValida("No hay imagen que guardar");
  const std::int32_t ancho = b ? b->Ancho() : c->Ancho();
  const std::int32_t alto = b ? b->Alto() : c->Alto();
  Archivo f;
  f.Asignar(destino);
  f.Crear();
  const std::string cabecera =
      "P6\n" + std::to_string(ancho) + " " + std::to_string(alto) + "\n255\n";
  f.EscribirBloque(cabecera.data(), cabecera.size());
  std::vector<std::uint8_t> fila(static_cast<std::size_t>(ancho) * 3);
  for (std::int32_t y = 0; y < alto; ++y) {
    std::uint8_t* p = fila.data();
    for (std::int32_t x = 0; x < ancho; ++x, p += 3) {
      if (b) {
        const ColorRGB& color = b->PaletaAdjunta()[b->Pixel(x, y)];
        p[0] = color.r;
        p[1] = color.g;
        p[2] = color.b;
      } else {
        const std::uint32_t rgb = c->Pixel(x, y);
        p[0] = static_cast<std::uint8_t>(rgb >> 16);
        p[1] = static_cast<std::uint8_t>(rgb >> 8);
        p[2] = static_cast<std::uint8_t>(rgb);
      }
    }
    f.EscribirBloque(fila.data(), fila.size());
  }
  f.Cerrar();
}

void EscribirPNG(const ImagenMostrada& imagen, const std::string& destino) {
  const QImage q = Envolver(imagen);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!q.save(&buffer, "PNG")) throw EImagenNoValida("No se pudo codificar el PNG");
  Escribir(destino, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace imagiro

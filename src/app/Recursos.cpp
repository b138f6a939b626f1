/*
 * Draws SVG resources into pixmaps, makes toolbar icons from them and sets up fonts with a
 * fallback; Glifo draws once through Dibujo and derives the disabled picture from that same
 * pixmap.
 */
#include "app/Recursos.hpp"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace imagiro {

namespace {
constexpr int kLadoGlifo = 20;

// Grey, lighter and fainter: the look of a button that cannot be used.
QPixmap Inhabilitado(const QPixmap& normal) {
  // ARGB32 holds 32-bit pixels whose colour is not multiplied by alpha, which the QRgb access
  // below needs.
  QImage imagen = normal.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < imagen.height(); ++y) {
    auto* fila = reinterpret_cast<QRgb*>(imagen.scanLine(y));
    for (int x = 0; x < imagen.width(); ++x) {
      // Squeezes grey 0..255 into 128..255: black gives 128, white 128 + 127 = 255. An opaque
      // alpha of 255 becomes 127.
      const int gris = 128 + qGray(fila[x]) / 2;
      fila[x] = qRgba(gris, gris, gris, qAlpha(fila[x]) / 2);
    }
  }
  return QPixmap::fromImage(imagen);
}
}  // namespace

QPixmap Dibujo(const QString& nombre, QSize tamano) {
  QSvgRenderer svg(QStringLiteral(":/imagenes/%1.svg").arg(nombre));
  // The default QSize is -1 x -1, which is not valid and so selects the SVG's own size.
  if (!tamano.isValid()) tamano = svg.defaultSize();
  QPixmap pixmap(tamano);
  // A new pixmap's pixels are undefined, so it is cleared before drawing.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  svg.render(&p);
  return pixmap;
}

QIcon Glifo(const QString& nombre) {
  const QPixmap normal = Dibujo(nombre, QSize(kLadoGlifo, kLadoGlifo));
  QIcon icono;
  icono.addPixmap(normal, QIcon::Normal);
  icono.addPixmap(Inhabilitado(normal), QIcon::Disabled);
  return icono;
}

QFont FuenteConRespaldo(const QString& familia, const QString& respaldo, int pixeles,
                        bool negrita) {
  QFont fuente(familia);
  fuente.setFamilies({familia, respaldo});
  fuente.setPixelSize(pixeles);
  fuente.setBold(negrita);
  return fuente;
}

}  // namespace imagiro

/*
 * Paints a sunset from back to front, so later layers hide parts of earlier ones: sky, sun, lake,
 * far hills, near shore. Most heights hang on a horizon at 62% of the image. Pen and brush carry
 * over between steps, so their order matters.
 */
#include "Paisaje.hpp"

#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace imagiro::capturas {

namespace {

// A ridge from the left edge to the right one: its height at x is a sum of
// two waves over `base`, and everything below it is filled.
QPainterPath Loma(int ancho, int alto, double base, double a1, double f1, double a2, double f2) {
  QPainterPath camino;
  camino.moveTo(0, alto);
  for (int x = 0; x <= ancho; x += 4) {
    // t stays within 0 to 1, so f1 and f2 are radians across the whole width: 7 gives about 1.1
    // waves at any width.
    const double t = static_cast<double>(x) / ancho;
    camino.lineTo(x, base + a1 * std::sin(f1 * t) + a2 * std::sin(f2 * t + 1.3));
  }
  camino.lineTo(ancho, alto);
  camino.closeSubpath();
  return camino;
}

}  // namespace

QImage Paisaje(int ancho, int alto) {
  QImage imagen(ancho, alto, QImage::Format_RGB32);
  QPainter p(&imagen);
  p.setRenderHint(QPainter::Antialiasing);
  const double horizonte = alto * 0.62;

  QLinearGradient cielo(0, 0, 0, horizonte);
  cielo.setColorAt(0.0, QColor(38, 52, 110));
  cielo.setColorAt(0.55, QColor(214, 112, 92));
  cielo.setColorAt(1.0, QColor(252, 196, 110));
  p.fillRect(QRectF(0, 0, ancho, horizonte), cielo);

  const QPointF sol(ancho * 0.68, horizonte - alto * 0.12);
  QRadialGradient halo(sol, alto * 0.30);
  halo.setColorAt(0.0, QColor(255, 240, 190, 200));
  // Beyond its radius the gradient keeps this fully transparent colour, so the rest of the sky is
  // unchanged.
  halo.setColorAt(1.0, QColor(255, 200, 120, 0));
  p.fillRect(QRectF(0, 0, ancho, horizonte), halo);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 236, 170));
  p.drawEllipse(sol, alto * 0.07, alto * 0.07);

  QLinearGradient lago(0, horizonte, 0, alto);
  lago.setColorAt(0.0, QColor(236, 160, 104));
  lago.setColorAt(0.35, QColor(120, 92, 120));
  lago.setColorAt(1.0, QColor(24, 36, 70));
  p.fillRect(QRectF(0, horizonte, ancho, alto - horizonte), lago);
  p.setBrush(QColor(255, 226, 160, 150));
  for (int i = 0; i < 7; ++i) {  // the sun's glitter on the water
    // The offset grows with the square of i: from 6 to 85.2, while at height 320 the width shrinks
    // from 32 to 16.64.
    const double y = horizonte + 6 + i * i * 2.2;
    const double w = alto * (0.10 - i * 0.008);
    p.drawRoundedRect(QRectF(sol.x() - w / 2, y, w, 2.5), 1, 1);
  }

  p.save();
  // Loma fills down to the bottom edge; without this clip the far hills would cover the lake.
  p.setClipRect(QRectF(0, 0, ancho, horizonte + 1));
  p.setBrush(QColor(124, 84, 120));
  p.drawPath(Loma(ancho, alto, horizonte - alto * 0.16, alto * 0.06, 7, alto * 0.03, 17));
  p.setBrush(QColor(72, 56, 96));
  p.drawPath(Loma(ancho, alto, horizonte - alto * 0.07, alto * 0.05, 5, alto * 0.02, 23));
  p.restore();

  p.setBrush(QColor(34, 38, 58));
  p.drawPath(Loma(ancho, alto, alto * 0.90, alto * 0.05, 4, alto * 0.02, 31));
  return imagen;
}

}  // namespace imagiro::capturas

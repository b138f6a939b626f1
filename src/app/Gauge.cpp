#include "app/Gauge.hpp"

#include <QPainter>

namespace imagiro {

TGauge::TGauge(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  hide();
}

void TGauge::PonerVisible(bool visible) {
  setVisible(visible);
  if (visible) repaint();
}

void TGauge::MostrarValor(std::int32_t valor) {
  valor_ = valor;
  if (!isVisible()) return;
  // At once for the ends and at most about once a frame between them: more
  // would only slow the load down. The rest waits for the event loop.
  if (valor == 0 || valor == 100 || !ultimo_repintado_.isValid() ||
      ultimo_repintado_.elapsed() >= kIntervaloMs) {
    repaint();
    ultimo_repintado_.start();
  } else {
    update();
  }
}

void TGauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect todo = rect();
  const int lleno = todo.width() * valor_ / 100;
  const QRect barra(todo.left(), todo.top(), lleno, todo.height());
  p.fillRect(todo, palette().color(QPalette::Button));
  p.fillRect(barra, QColor(0, 0, 128));
  // The text is black on the face and white on the bar.
  const QString texto = QString::number(valor_) + u'%';
  p.setPen(Qt::black);
  p.drawText(todo, Qt::AlignCenter, texto);
  p.setClipRect(barra);
  p.setPen(Qt::white);
  p.drawText(todo, Qt::AlignCenter, texto);
}

}  // namespace imagiro

#include "app/Gauge.hpp"

namespace imagiro {

TGauge::TGauge(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  setOrientation(Qt::Horizontal);
  setAlignment(Qt::AlignCenter);
  setStyleSheet(QStringLiteral(
      "QProgressBar { border: none; background: palette(button); color: black; }"
      "QProgressBar::chunk { background: navy; }"));
  hide();
}

void TGauge::PonerVisible(bool visible) {
  setVisible(visible);
  if (visible) repaint();
}

void TGauge::MostrarValor(std::int32_t valor) {
  setValue(valor);
  if (isVisible()) repaint();
}

}  // namespace imagiro

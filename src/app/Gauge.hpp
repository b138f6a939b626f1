// The gauge porciento: a horizontal bar, navy on the button face, with no
// border and the value in its middle. A load runs without the event loop, so
// the gauge repaints itself when its value changes, at most about once a
// frame; its painting is two rectangles and a short text.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include "pipeline/Pantalla.hpp"

namespace imagiro {

class TGauge final : public QWidget, public Indicador {
 public:
  explicit TGauge(QWidget* parent);
  void PonerVisible(bool visible) override;
  void MostrarValor(std::int32_t valor) override;
  int value() const { return valor_; }

 protected:
  void paintEvent(QPaintEvent* evento) override;

 private:
  static constexpr int kIntervaloMs = 15;
  int valor_ = 0;
  QElapsedTimer ultimo_repintado_;
};

}  // namespace imagiro

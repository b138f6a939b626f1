// The gauge porciento: a horizontal bar, navy on the button face, with no
// border, that repaints at once when its value changes (a load runs without
// the event loop).
#pragma once

#include <QProgressBar>

#include "pipeline/Pantalla.hpp"

namespace imagiro {

class TGauge final : public QProgressBar, public Indicador {
 public:
  explicit TGauge(QWidget* parent);
  void PonerVisible(bool visible) override;
  void MostrarValor(std::int32_t valor) override;
};

}  // namespace imagiro

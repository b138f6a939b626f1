// The message boxes of the format modules and of the command boundary, and
// the text console window of the Targa module.
#pragma once

#include <QDialog>
#include <QLabel>

#include "pipeline/Pantalla.hpp"

namespace imagiro {

// A small window that shows its line and closes when a key is pressed.
class TFConsola final : public QDialog {
 public:
  TFConsola(const QString& linea, QWidget* parent);
  QLabel* Texto;

 protected:
  void keyPressEvent(QKeyEvent* evento) override;
};

class CajasQt final : public Cajas {
 public:
  void Informacion(const std::string& texto) override;
  void Advertencia(const std::string& texto) override;
  bool Pregunta(const std::string& titulo, const std::string& texto) override;
  void Consola(const std::string& linea) override;
  void ErrorEstandar(const std::string& texto) override;
};

}  // namespace imagiro

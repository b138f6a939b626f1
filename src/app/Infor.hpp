// The information window finformacion: the header listing of the loaded
// file, one line per field.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPushButton>

#include "pipeline/Pantalla.hpp"

namespace imagiro {

class TListaInfo final : public QListWidget, public ListaInfo {
 public:
  explicit TListaInfo(QWidget* parent);
  void Limpiar() override;
  void Agregar(const std::string& linea) override;
  QStringList Lineas() const;
};

class Tfinformacion final : public QDialog {
 public:
  explicit Tfinformacion(QWidget* parent);

  void BitBtn1Click();

  TListaInfo* info;
  QPushButton* BitBtn1;
};

}  // namespace imagiro

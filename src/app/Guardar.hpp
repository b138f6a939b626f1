// The save dialog FGuardar and its conversion dispatch.
#pragma once

#include <optional>

#include <QDialog>
#include <QPushButton>

#include "app/Controles.hpp"
#include "pipeline/Estado.hpp"

namespace imagiro {

inline const QString kFiltroQIM = QStringLiteral("Imagen QIM (*.QIM)|*.QIM");
inline const QString kFiltroPCX = QStringLiteral("Imagen PCX (*.PCX)|*.PCX");
inline const QString kFiltroPIC = QStringLiteral("Imagen PIC (*.PIC)|*.PIC");

// The converter the dispatch runs: to QIM from the loaded format, or from
// QIM to PCX or PIC.
struct Conversion {
  enum class Destino { QIM, PCX, PIC } destino;
  Formato origen = Formato::QIM;
  friend bool operator==(const Conversion&, const Conversion&) = default;
};

// Chosen by the dialog's whole filter and, for QIM, the first flag set of
// PCX, GIF, BMP, TGA, PIC, PNG, JPEG; nothing when none of those is set.
std::optional<Conversion> ElegirConversion(const QString& filtro, const TFormatoCargado& cargado);

class TFGuardar final : public QDialog, public ControlesArchivo {
 public:
  TFGuardar(QWidget* parent, const QString& filtro);

  void SpeedButton1Click();

  QPushButton* SpeedButton1;
  QPushButton* CancelBtn;

 private:
  void Convertir();
};

}  // namespace imagiro

// The open dialog FArchivos and its load dispatch.
#pragma once

#include <QDialog>
#include <QPushButton>

#include "app/Controles.hpp"

namespace imagiro {

class TFMenuPPal;

inline const QString kFiltroArchivos = QStringLiteral(
    "Imagen QIM (*.QIM)|*.QIM|Imagen JPEG (*.JPG)|*.JPG|Imagen GIF (*.GIF)|*.GIF|"
    "Imagen PCX (*.PCX)|*.PCX|Imagen TARGA (*.TGA)|*.TGA|Imagen BMP (*.BMP)|*.BMP|"
    "Imagen PIC (*.PIC)|*.PIC|Todos los archivos (*.*)|*.*|"
    "Imagen PNG (*.PNG)|*.PNG|Imagen JPEG (*.JPG;*.JPEG)|*.JPG;*.JPEG");

class TFArchivos final : public QDialog, public ControlesArchivo {
 public:
  explicit TFArchivos(TFMenuPPal& menu);

  void SpeedButton1Click();
  void FileListBox1DblClick();
  void CancelBtnClick();

  QPushButton* SpeedButton1;
  QPushButton* CancelBtn;
  QLabel* Label5;

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void FormShow();
  void CargarImagen();

  TFMenuPPal& menu_;
};

}  // namespace imagiro

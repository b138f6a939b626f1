// The open dialog FArchivos and its load dispatch.
#pragma once

#include <functional>
#include <string>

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

// The load dispatch for a full path: the shown viewer closed and a new one
// made, `cerrar_dialogo` run, the module chosen by the path's extension run,
// its flag set, and the commands of the main window enabled for what was
// loaded. The open dialog, the command line and a drop all load this way.
void CargarRuta(TFMenuPPal& menu, const std::string& ruta,
                const std::function<void()>& cerrar_dialogo = {});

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

  TFMenuPPal& menu_;
};

}  // namespace imagiro

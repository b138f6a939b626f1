/*
 * Lets the user pick an image file and loads it. The command button, a double click and Enter in
 * the edit or the list all end in SpeedButton1Click, which hands a full path to CargarRuta. That
 * function also serves callers without a dialog: it replaces the viewer inside the callback given
 * to CargarFormato, then sets the main window's commands from the flags in FormatoCargado.
 */
#include "app/Archivos.hpp"

#include "app/Menuppal.hpp"
#include "formats/FormatoGIF.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro {

TFArchivos::TFArchivos(TFMenuPPal& menu) : QDialog(&menu), menu_(menu) {
  setWindowTitle(QStringLiteral("Explorador de Archivos"));
  CrearControlesArchivo(this, kFiltroArchivos, Uso::Abrir);
  Label5 = new QLabel(QStringLiteral("Mos&trar archivos del tipo:"), GroupBox1);
  Label5->setBuddy(FilterComboBox1);
  Rejilla->addWidget(Label5, 3, 0);

  SpeedButton1 = new QPushButton(QStringLiteral("C&argar Imagen"), this);
  // Otherwise Enter in the edit would reach the dialog's default button as well as the click wired
  // up by Disponer.
  SpeedButton1->setAutoDefault(false);
  CancelBtn = new QPushButton(QStringLiteral("&Salir"), this);
  CancelBtn->setAutoDefault(false);
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  FileListBox1->AlDobleClic([this] { FileListBox1DblClick(); });

  Disponer(this, SpeedButton1, CancelBtn);

  setGeometry(101, 71, 385, 339);
}

void TFArchivos::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  FormShow();
}

void TFArchivos::FormShow() { FormatoGIF::SalidaAlVisor(); }

void TFArchivos::SpeedButton1Click() {
  EjecutarComando([this] {
    const QString nombre = EArchivo->text();
    // A mask such as *.QIM is no file name, so the dialog stays open. The empty test comes first
    // because front() needs a character.
    if (nombre.isEmpty() || nombre.front() == u'*') return;
    CargarRuta(menu_, RutaElegida(), [this] { close(); });
  });
}

void TFArchivos::FileListBox1DblClick() { SpeedButton1Click(); }

void TFArchivos::CancelBtnClick() { close(); }

void CargarRuta(TFMenuPPal& menu, const std::string& ruta,
                const std::function<void()>& cerrar_dialogo) {
  const bool bien = CargarFormato(FormatoDeRuta(ruta), ruta, [&] {
    if (FormatoCargado.Primero({Formato::BMP, Formato::PIC, Formato::TGA, Formato::PCX,
                                Formato::GIF, Formato::QIM, Formato::PNG, Formato::JPEG})) {
      // A set flag has to mean that FVerimagen exists, since the flag alone is tested before the
      // pointer is used.
      menu.FVerimagen->close();
    }
    menu.NuevoVisor();
    if (cerrar_dialogo) cerrar_dialogo();
  });
  if (!bien) return;

  // With PCX as the one flag set, the two commands that write QIM go on and the three that start
  // from QIM go off.
  const bool a_qim = FormatoCargado.Primero({Formato::PCX, Formato::PIC, Formato::GIF,
                                             Formato::BMP, Formato::TGA, Formato::PNG,
                                             Formato::JPEG})
                         .has_value();
  menu.Guardarcomo1->setEnabled(a_qim);
  menu.btnsaveqim->setEnabled(a_qim);
  const bool desde_qim = FormatoCargado[Formato::QIM];
  menu.Guardar1->setEnabled(desde_qim);
  menu.btnsavepcx->setEnabled(desde_qim);
  menu.btnsavepic->setEnabled(desde_qim);
  menu.bhelp->setEnabled(true);
}

}  // namespace imagiro

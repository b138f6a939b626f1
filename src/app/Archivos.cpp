#include "app/Archivos.hpp"

#include "app/Menuppal.hpp"
#include "formats/FormatoGIF.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro {

TFArchivos::TFArchivos(TFMenuPPal& menu) : QDialog(&menu), menu_(menu) {
  setWindowTitle(QStringLiteral("Explorador de Archivos"));
  CrearControlesArchivo(this, kFiltroArchivos);
  Label5 = new QLabel(QStringLiteral("Mos&trar archivos del tipo:"), GroupBox1);
  Label5->setBuddy(FilterComboBox1);
  Rejilla->addWidget(Label5, 3, 0);

  SpeedButton1 = new QPushButton(QStringLiteral("C&argar Imagen"), this);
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
  EjecutarComando([this] { CargarImagen(); });
}

void TFArchivos::FileListBox1DblClick() { SpeedButton1Click(); }

void TFArchivos::CancelBtnClick() { close(); }

void TFArchivos::CargarImagen() {
  const QString nombre = EArchivo->text();
  if (nombre.isEmpty() || nombre.front() == u'*') return;
  if (FormatoCargado.Primero({Formato::BMP, Formato::PIC, Formato::TGA, Formato::PCX,
                              Formato::GIF, Formato::QIM, Formato::PNG, Formato::JPEG})) {
    menu_.FVerimagen->close();
  }
  menu_.NuevoVisor();
  porciento().Visible(true);
  close();
  FormatoCargado.Limpiar();

  const std::string ruta = RutaElegida();
  if (const auto formato = FormatoDeRuta(ruta)) {
    ModuloDe(*formato).Cargar(ruta);
    FormatoCargado[*formato] = true;
  }

  const bool a_qim = FormatoCargado.Primero({Formato::PCX, Formato::PIC, Formato::GIF,
                                             Formato::BMP, Formato::TGA, Formato::PNG,
                                             Formato::JPEG})
                         .has_value();
  menu_.Guardarcomo1->setEnabled(a_qim);
  menu_.btnsaveqim->setEnabled(a_qim);
  const bool desde_qim = FormatoCargado[Formato::QIM];
  menu_.Guardar1->setEnabled(desde_qim);
  menu_.btnsavepcx->setEnabled(desde_qim);
  menu_.btnsavepic->setEnabled(desde_qim);
  porciento().Visible(false);
  menu_.bhelp->setEnabled(true);
}

}  // namespace imagiro

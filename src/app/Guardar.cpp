/*
 * Runs the save dialog, which converts the loaded image to another format. The filter given at
 * construction, not a choice made later, fixes the target, and FormatoCargado gives the source
 * when the target is QIM. SpeedButton1Click runs Convertir as a command, and Convertir closes the
 * dialog once the converter returns.
 */
#include "app/Guardar.hpp"

#include "formats/FormatoQIM.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro {

std::optional<Conversion> ElegirConversion(const QString& filtro,
                                           const TFormatoCargado& cargado) {
  if (filtro == kFiltroQIM) {
    // The order decides when several flags are set: PCX goes before GIF.
    const auto origen = cargado.Primero(
        {Formato::PCX, Formato::GIF, Formato::BMP, Formato::TGA, Formato::PIC, Formato::PNG,
         Formato::JPEG});
    if (!origen) return std::nullopt;
    return Conversion{Conversion::Destino::QIM, *origen};
  }
  // The source keeps its default, QIM, as both of these targets start from it. A filter that is
  // neither QIM nor PCX ends as PIC.
  if (filtro == kFiltroPCX) return Conversion{Conversion::Destino::PCX};
  return Conversion{Conversion::Destino::PIC};
}

TFGuardar::TFGuardar(QWidget* parent, const QString& filtro) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Transformación de la Imagen a formato QIM"));
  CrearControlesArchivo(this, filtro, Uso::Guardar);

  SpeedButton1 = new QPushButton(QStringLiteral("&Salvar Imagen"), this);
  SpeedButton1->setAutoDefault(false);
  CancelBtn = new QPushButton(QStringLiteral("&Salir"), this);
  CancelBtn->setAutoDefault(false);
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  FileListBox1->AlDobleClic([this] { SpeedButton1Click(); });

  Disponer(this, SpeedButton1, CancelBtn);

  setGeometry(103, 89, 411, 336);
}

void TFGuardar::SpeedButton1Click() {
  EjecutarComando([this] { Convertir(); });
}

void TFGuardar::Convertir() {
  const std::string ruta = RutaElegida();
  const auto conversion = ElegirConversion(FilterComboBox1->Filtro(), FormatoCargado);
  // Nothing to convert: the dialog stays open.
  if (!conversion) return;
  switch (conversion->destino) {
    case Conversion::Destino::QIM:
      // A module may have no converter to QIM; then nothing is written and the dialog closes all
      // the same.
      if (const auto a_qim = ModuloDe(conversion->origen).AQIM) a_qim(ruta);
      break;
    case Conversion::Destino::PCX: FormatoQIM::QIMaPCX(ruta); break;
    case Conversion::Destino::PIC: FormatoQIM::QIMaPIC(ruta); break;
  }
  // An exception from a converter skips this, which leaves the dialog open.
  close();
}

}  // namespace imagiro

// Loading a 4096 × 4096 QIM file through the GUI's open dialog, from the
// dispatch to the viewer shown and painted, beside the headless load of the
// same file. A Qt Test benchmark, run by hand and offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/bench/imagiro_bench_gui
#include <QDir>
#include <QtTest>

#include "Comun.hpp"
#include "Escritores.hpp"
#include "app/Archivos.hpp"
#include "app/Menuppal.hpp"
#include "formats/FormatoQIM.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro::bench {

class CargaGUI : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ruta_ = ArchivoTemporal("plasma4096.qim", EscribirQIM(EntradaDe(4096))); }

  void cleanupTestCase() {
    std::error_code e;
    std::filesystem::remove_all(CarpetaTemporal(), e);
  }

  void Carga_data() {
    QTest::addColumn<bool>("gui");
    QTest::newRow("headless") << false;
    QTest::newRow("gui") << true;
  }

  void Carga() {
    QFETCH(bool, gui);
    ReiniciarModulos();
    if (!gui) {
      EntornoSinPantalla entorno;
      QBENCHMARK { FormatoQIM::CargarQIM(ruta_); }
      QVERIFY(entorno.visor().Indexada() != nullptr);
      return;
    }
    TFMenuPPal menu;
    menu.NuevoVisor();
    menu.show();  // as the program shows it, with its gauge
    TFArchivos dialogo(menu);
    dialogo.DirectoryListBox1->PonerDirectorio(QString::fromStdString(CarpetaTemporal().string()));
    dialogo.EArchivo->setText(QStringLiteral("plasma4096.qim"));
    // The viewer replaced is deleted later, as the program's event loop does
    // between two loads.
    QBENCHMARK {
      dialogo.SpeedButton1Click();
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVERIFY(menu.FVerimagen && menu.FVerimagen->isVisible());
    ReiniciarModulos();
  }

 private:
  std::string ruta_;
};

}  // namespace imagiro::bench

QTEST_MAIN(imagiro::bench::CargaGUI)
#include "CargaGUI.moc"

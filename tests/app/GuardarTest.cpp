/*
 * Checks how the save dialog chooses a conversion, how a typed or picked name becomes the target
 * path, and whether the dialog closes once its button is pressed. The choice is tested alone, by
 * calling ElegirConversion with a flag table made for the case. The other tests build a TFGuardar
 * over an Escena's menu and look for results in that scene's folder and its recorded message
 * boxes. Where a loaded image matters, Cargar must run before the button is pressed.
 */
#include <QtTest>

#include "Prueba.hpp"
#include "app/Guardar.hpp"
#include "comun/Muestras.hpp"
#include "pipeline/Estado.hpp"

namespace imagiro {

using prueba::Escena;

class GuardarTest : public QObject {
  Q_OBJECT

 private slots:
  // For a QIM target the loaded flags name the source, and the rows with several flags fix who
  // wins: PCX over BMP and PIC, PIC over PNG, PNG over JPEG. A loaded QIM alone gives no
  // conversion. The PCX and PIC targets carry no source, whatever is loaded.
  void TheFilterAndTheFlagsChooseTheConverter() {
    using D = Conversion::Destino;
    struct Caso {
      QString filtro;
      std::initializer_list<Formato> cargados;
      std::optional<Conversion> esperada;
    };
    const Caso casos[] = {
        {kFiltroQIM, {Formato::PCX}, Conversion{D::QIM, Formato::PCX}},
        {kFiltroQIM, {Formato::GIF}, Conversion{D::QIM, Formato::GIF}},
        {kFiltroQIM, {Formato::BMP}, Conversion{D::QIM, Formato::BMP}},
        {kFiltroQIM, {Formato::TGA}, Conversion{D::QIM, Formato::TGA}},
        {kFiltroQIM, {Formato::PIC}, Conversion{D::QIM, Formato::PIC}},
        {kFiltroQIM, {Formato::PIC, Formato::BMP, Formato::PCX}, Conversion{D::QIM, Formato::PCX}},
        {kFiltroQIM, {Formato::PNG}, Conversion{D::QIM, Formato::PNG}},
        {kFiltroQIM, {Formato::JPEG}, Conversion{D::QIM, Formato::JPEG}},
        {kFiltroQIM, {Formato::JPEG, Formato::PNG}, Conversion{D::QIM, Formato::PNG}},
        {kFiltroQIM, {Formato::PNG, Formato::PIC}, Conversion{D::QIM, Formato::PIC}},
        {kFiltroQIM, {Formato::QIM}, std::nullopt},
        {kFiltroQIM, {}, std::nullopt},
        {kFiltroPCX, {}, Conversion{D::PCX}},
        {kFiltroPCX, {Formato::BMP}, Conversion{D::PCX}},
        {kFiltroPIC, {Formato::QIM}, Conversion{D::PIC}},
        // Compared whole and case-sensitively: anything else is the PIC target.
        {QStringLiteral("imagen qim (*.qim)|*.qim"), {Formato::PCX}, Conversion{D::PIC}},
    };
    for (const Caso& c : casos) {
      // A new table for each case, so flags do not pile up from row to row and the shared
      // FormatoCargado is not touched.
      TFormatoCargado cargado;
      for (Formato f : c.cargados) cargado[f] = true;
      QCOMPARE(ElegirConversion(c.filtro, cargado), c.esperada);
    }
  }

  void TheDialogIsAsDesigned() {
    Escena e;
    TFGuardar d(&e.menu, kFiltroQIM);
    QCOMPARE(d.windowTitle(), QStringLiteral("Transformación de la Imagen a formato QIM"));
    QCOMPARE(d.SpeedButton1->text(), QStringLiteral("&Salvar Imagen"));
    QCOMPARE(d.CancelBtn->text(), QStringLiteral("&Salir"));
    QCOMPARE(d.EArchivo->text(), QStringLiteral("*.QIM"));
    // A label's buddy is the widget that gets the focus when the label's access key is pressed.
    QCOMPARE(d.Label6->buddy(), d.DriveComboBox1);
  }

  // A typed name is upper-cased and gets no extension: "salida" gives SALIDA. A picked file is
  // shown as GATO.QIM, but the path keeps the name on disk, gato.qim, which matters where file
  // names are case-sensitive.
  void TheTargetIsTheTypedNameUpperCasedOrThePickedFile() {
    Escena e;
    e.QIM("gato.qim");
    TFGuardar d(&e.menu, kFiltroQIM);
    d.EArchivo->setText(QStringLiteral("salida"));
    QCOMPARE(d.RutaElegida(), e.carpeta / "SALIDA");
    // gato.qim is the one file written to the folder, so it is row 0.
    d.FileListBox1->setCurrentRow(0);
    QCOMPARE(d.EArchivo->text(), QStringLiteral("GATO.QIM"));
    QCOMPARE(d.RutaElegida(), e.carpeta / "gato.qim");
  }

  // A loaded QIM with the QIM filter is the row without a conversion in the table above. The
  // button then does nothing at all: no box, no file, and the dialog stays for another try.
  void AQimTargetWithNothingToConvertKeepsTheDialogOpen() {
    Escena e;
    e.QIM("A.QIM");
    e.Cargar("A.QIM");
    TFGuardar d(&e.menu, kFiltroQIM);
    d.show();
    d.EArchivo->setText(QStringLiteral("SALIDA.QIM"));
    d.SpeedButton1Click();
    QVERIFY(d.isVisible());
    QVERIFY(e.entorno.cajas.Mostradas().empty());
    QVERIFY(!prueba::Existe(e.carpeta / "SALIDA.QIM"));
  }

  void AFailedConversionKeepsTheDialogOpenAndHidesTheGauge() {
    Escena e;
    e.QIM("A.QIM");
    e.Cargar("A.QIM");
    TFGuardar d(&e.menu, kFiltroPCX);
    d.show();
    // A folder of that name cannot be replaced by the file.
    QDir(QString::fromStdString(e.carpeta.Ruta().string())).mkdir(QStringLiteral("SALIDA"));
    // Upper-cased to SALIDA, the name of the folder just made, so the write has to fail.
    d.EArchivo->setText(QStringLiteral("salida"));
    // Shown beforehand, so that finding it hidden afterwards proves the failed conversion hid it.
    porciento().Visible(true);
    d.SpeedButton1Click();
    QVERIFY(d.isVisible());
    QCOMPARE(e.entorno.cajas.Mostradas().size(), size_t{1});
    QCOMPARE(e.entorno.cajas.Mostradas()[0].tipo, CajasSinPantalla::Tipo::Error);
    QVERIFY(e.menu.porciento->isHidden());
    // A conversion changes no shared state.
    QVERIFY(FormatoCargado[Formato::QIM]);
    QVERIFY(e.menu.Guardar1->isEnabled());
  }

  // Upper-casing covers ASCII only: "árbol.pcx" becomes "áRBOL.PCX", in the edit and on disk
  // alike. A change to full Unicode upper-casing would alter the names of the files written.
  void OnlyTheLettersAToZAreUpperCased() {
    Escena e;
    e.QIM("A.QIM");
    e.Cargar("A.QIM");
    TFGuardar d(&e.menu, QStringLiteral("Imagen PCX (*.PCX)|*.PCX"));
    d.show();
    prueba::Teclear(d.EArchivo, QStringLiteral("árbol.pcx"));
    QCOMPARE(d.EArchivo->text(), QStringLiteral("áRBOL.PCX"));
    QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
    QVERIFY(d.isHidden());
    QVERIFY(prueba::Existe(e.carpeta / "áRBOL.PCX"));
  }

  void APNGOrAJPEGLoadedIsWrittenAsQIMByTheButton() {
    for (const Formato f : {Formato::PNG, Formato::JPEG}) {
      Escena e;
      const std::string nombre = f == Formato::PNG ? "FOTO.PNG" : "FOTO.JPG";
      e.carpeta.Escribir(nombre, prueba::Muestra(f, 5, 3));
      e.Cargar(nombre);
      TFGuardar d(&e.menu, kFiltroQIM);
      d.show();
      d.EArchivo->setText(QStringLiteral("foto.qim"));
      QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
      QVERIFY(d.isHidden());
      QVERIFY(e.entorno.cajas.Mostradas().empty());
      // The typed "foto.qim" is written as FOTO.QIM.
      const prueba::Bytes qim = prueba::LeerTodo(e.carpeta / "FOTO.QIM");
      // One byte per pixel after the first 1280 bytes: 5 x 3 = 15, so 1295 in all. Bytes 6 and 10
      // then hold the 5 and the 3 the sample was made with.
      QCOMPARE(qim.size(), size_t{1280 + 15});
      QCOMPARE(qim[0], std::uint8_t{'Q'});
      QCOMPARE(qim[6], std::uint8_t{5});
      QCOMPARE(qim[10], std::uint8_t{3});
    }
  }

  void SalirClosesWithoutWriting() {
    Escena e;
    TFGuardar d(&e.menu, kFiltroPCX);
    d.show();
    // A usable target name is in place, so the missing file is due to the button and not to an
    // empty name.
    d.EArchivo->setText(QStringLiteral("NADA.PCX"));
    d.CancelBtn->click();
    QVERIFY(d.isHidden());
    QVERIFY(!prueba::Existe(e.carpeta / "NADA.PCX"));
  }
};

}  // namespace imagiro

QTEST_MAIN(imagiro::GuardarTest)
#include "GuardarTest.moc"

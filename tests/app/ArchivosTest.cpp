/*
 * Drives the file dialog against scratch folders and checks what it does to the rest of the
 * program. Each test builds an Escena and mostly a TFArchivos on its menu, then picks or types a
 * name and loads it. The outcome is read from shared state: the menu's current viewer and buttons,
 * the FormatoCargado flags and the message boxes recorded by the scene. Since a load replaces the
 * viewer, tests keep the old pointer to compare.
 */
#include <QDir>
#include <filesystem>
#include <QtTest>

#include "Prueba.hpp"
#include "app/Archivos.hpp"
#include "comun/Muestras.hpp"
#include "pipeline/Estado.hpp"

namespace imagiro {

using prueba::Escena;

// Qt Test runs each private slot as a test, so a new test must go under the slots section, and a
// helper such as UnicaCaja outside it.
class ArchivosTest : public QObject {
  Q_OBJECT

 private slots:
  void TheDialogIsAsDesigned() {
    Escena e;
    TFArchivos d(e.menu);
    QCOMPARE(d.windowTitle(), QStringLiteral("Explorador de Archivos"));
    QCOMPARE(d.SpeedButton1->text(), QStringLiteral("C&argar Imagen"));
    QCOMPARE(d.CancelBtn->text(), QStringLiteral("&Salir"));
    QCOMPARE(d.Label1->buddy(), d.FileListBox1);
    QCOMPARE(d.Label2->buddy(), d.DirectoryListBox1);
    QCOMPARE(d.Label5->buddy(), d.FilterComboBox1);
    QCOMPARE(d.Label6->buddy(), d.DriveComboBox1);
    QCOMPARE(d.FilterComboBox1->Filtro(), kFiltroArchivos);
    // Other tests choose filters by position, 5 for BMP, 7 for every file, 8 and 9 for the added
    // formats, so a change of order here breaks them as well.
    QCOMPARE(d.FilterComboBox1->count(), 10);
    QCOMPARE(d.FilterComboBox1->itemText(1), QStringLiteral("Imagen JPEG (*.JPG)"));
    QCOMPARE(d.FilterComboBox1->itemText(7), QStringLiteral("Todos los archivos (*.*)"));
    QCOMPARE(d.FilterComboBox1->itemText(8), QStringLiteral("Imagen PNG (*.PNG)"));
    QCOMPARE(d.FilterComboBox1->itemText(9), QStringLiteral("Imagen JPEG (*.JPG;*.JPEG)"));
    QCOMPARE(d.EArchivo->text(), QStringLiteral("*.QIM"));
    QCOMPARE(d.DirectoryListBox1->Directorio(), QDir::currentPath());
    QCOMPARE(d.Lruta->text(), QDir::currentPath());
    // findText gives -1 when nothing matches, so 0 or more means that the root is listed.
    QVERIFY(d.DriveComboBox1->findText(QStringLiteral("/")) >= 0);
  }

  void TheControlsFollowEachOther() {
    Escena e;
    e.QIM("gato.qim");
    e.QIM("PERRO.QIM");
    e.carpeta.Escribir("foto.bmp", {0});
    QDir(QString::fromStdString(e.carpeta.Ruta().string())).mkdir(QStringLiteral("sub"));
    TFArchivos d(e.menu);
    QCOMPARE(d.FileListBox1->count(), 2);  // the mask matches without regard to case

    d.FilterComboBox1->setCurrentIndex(5);  // BMP
    QCOMPARE(d.EArchivo->text(), QStringLiteral("*.BMP"));
    QCOMPARE(d.FileListBox1->count(), 1);
    d.FilterComboBox1->setCurrentIndex(7);  // every file
    QCOMPARE(d.FileListBox1->count(), 3);

    // The list is sorted without regard to case: foto.bmp, gato.qim, PERRO.QIM. Row 1 is therefore
    // gato.qim, where byte order would have put PERRO.QIM first and foto.bmp here.
    d.FileListBox1->setCurrentRow(1);
    QCOMPARE(d.EArchivo->text(), QStringLiteral("GATO.QIM"));
    d.EArchivo->clear();
    prueba::Teclear(d.EArchivo, QStringLiteral("ñandú.qim"));
    QCOMPARE(d.EArchivo->text(), QStringLiteral("ÑANDÚ.QIM"));  // every letter

    const QString sub = QDir(QString::fromStdString(e.carpeta.Ruta().string())).filePath("sub");
    // Only the end of the text is matched, so anything the list puts before the name does no harm.
    // value(0) gives null when nothing matches, and the check below then fails cleanly.
    auto* item = d.DirectoryListBox1->findItems(QStringLiteral("sub"), Qt::MatchEndsWith).value(0);
    QVERIFY(item);
    emit d.DirectoryListBox1->itemActivated(item);
    QCOMPARE(QDir::currentPath(), sub);
    QCOMPARE(d.Lruta->text(), sub);
    // The filter still shows every file, so 0 means that the list has moved on to the new, empty
    // folder.
    QCOMPARE(d.FileListBox1->count(), 0);
  }

  void AWildcardOrAnEmptyNameDoesNothing() {
    for (const QString& nombre : {QStringLiteral("*.QIM"), QString()}) {
      Escena e;
      TFArchivos d(e.menu);
      d.show();
      TFVerimagen* visor = e.menu.FVerimagen;
      d.EArchivo->setText(nombre);
      d.SpeedButton1Click();
      QVERIFY(d.isVisible());
      // The same pointer means that no viewer was made: the click ended before the load began.
      QCOMPARE(e.menu.FVerimagen.data(), visor);
      QVERIFY(!e.menu.bhelp->isEnabled());
      QVERIFY(e.entorno.cajas.Mostradas().empty());
    }
  }

  void ANameTypedInLowerCaseLoadsTheFile() {
    Escena e;
    e.QIM("gato.qim", 100, 50);
    TFArchivos d(e.menu);
    d.show();
    // The box starts with the mask "*.QIM"; keys typed without clearing it would be added to that
    // text.
    d.EArchivo->clear();
    QTest::keyClicks(d.EArchivo, QStringLiteral("gato.qim"));
    QCOMPARE(d.EArchivo->text(), QStringLiteral("GATO.QIM"));
    d.SpeedButton1Click();

    QVERIFY(d.isHidden());
    QVERIFY(FormatoCargado[Formato::QIM]);
    TFVerimagen& visor = *e.menu.FVerimagen;
    QVERIFY(visor.isVisible());
    QCOMPARE(visor.windowTitle(),
             QString::fromStdString(MayusculasAscii(e.carpeta.Ruta().string()) + "/GATO.QIM"));
    // The window is 35 larger than the 100 × 50 picture each way.
    QCOMPARE(visor.size(), QSize(135, 85));
    QVERIFY(e.menu.porciento->isHidden());
    QVERIFY(e.menu.bhelp->isEnabled());
    // A loaded QIM can be saved as PCX or PIC, but not as QIM again.
    QVERIFY(e.menu.Guardar1->isEnabled());
    QVERIFY(e.menu.btnsavepcx->isEnabled());
    QVERIFY(e.menu.btnsavepic->isEnabled());
    QVERIFY(!e.menu.Guardarcomo1->isEnabled());
    QVERIFY(!e.menu.btnsaveqim->isEnabled());
  }

  void TheFilePickedIsTheOneOpened() {
    Escena e;
    e.QIM("GATO.QIM", 8, 8);
    e.QIM("gato.qim", 2, 2);
    TFArchivos d(e.menu);
    const auto picked = d.FileListBox1->findItems(QStringLiteral("gato.qim"), Qt::MatchExactly);
    QCOMPARE(picked.size(), 1);
    picked[0]->setSelected(true);
    // Both files show the same capitals here, so the text cannot tell which was picked. The size
    // can: 2 × 2 is gato.qim and 8 × 8 would be GATO.QIM.
    QCOMPARE(d.EArchivo->text(), QStringLiteral("GATO.QIM"));
    emit d.FileListBox1->itemDoubleClicked(picked[0]);  // the same as the button
    QVERIFY(FormatoCargado[Formato::QIM]);
    QCOMPARE(e.menu.FVerimagen->Imagen->size(), QSize(2, 2));
  }

  void EachLoadGetsANewViewerAndClosesTheShownOne() {
    Escena e;
    e.QIM("A.QIM");
    e.QIM("B.QIM");
    e.Cargar("A.QIM");
    // A QPointer turns null when its object is deleted, so the old viewer can be tested below
    // whether it was hidden or destroyed.
    QPointer<TFVerimagen> primero = e.menu.FVerimagen;
    QVERIFY(primero->isVisible());
    e.Cargar("B.QIM");
    QVERIFY(e.menu.FVerimagen != primero);
    QVERIFY(!primero || primero->isHidden());
    QVERIFY(e.menu.FVerimagen->isVisible());
  }

  void ARejectedLoadEndsAbandonedAfterItsMessage() {
    Escena e;
    e.QIM("BUENO.QIM");
    // Longer than the 1280 bytes that come before a QIM's pixels, so the file is rejected for its
    // first letters and not for being short.
    e.carpeta.Escribir("MALO.QIM", prueba::Bytes(2000, 'X'));
    e.Cargar("BUENO.QIM");
    TFVerimagen* anterior = e.menu.FVerimagen;

    TFArchivos d(e.menu);
    d.show();
    d.EArchivo->setText(QStringLiteral("MALO.QIM"));
    d.SpeedButton1Click();

    QCOMPARE(UnicaCaja(e), std::string("No es un QIM."));
    QVERIFY(d.isHidden());
    QVERIFY(anterior->isHidden());
    // The old viewer is closed and replaced even though the load fails, and the new one stays
    // hidden.
    QVERIFY(e.menu.FVerimagen != anterior);
    QVERIFY(e.menu.FVerimagen->isHidden());
    // The flag left by BUENO.QIM must be gone too, or the menu would go on as if that picture were
    // loaded.
    QVERIFY(!FormatoCargado.Primero({Formato::BMP, Formato::PIC, Formato::TGA, Formato::PCX,
                                     Formato::GIF, Formato::QIM}));
    QVERIFY(e.menu.porciento->isHidden());
    QVERIFY(!e.menu.bhelp->isEnabled());
    QVERIFY(!e.menu.Guardar1->isEnabled());

    // The next load does not close the hidden viewer again, and works.
    e.entorno.cajas.Olvidar();
    e.Cargar("bueno.qim");
    QVERIFY(e.entorno.cajas.Mostradas().empty());
    QVERIFY(FormatoCargado[Formato::QIM]);
    QVERIFY(e.menu.FVerimagen->isVisible());
    QVERIFY(e.menu.bhelp->isEnabled());
  }

  void AMissingFileIsReportedOnce() {
    Escena e;
    e.Cargar("NOESTA.QIM");
    // The slash binds tighter than the plus, so the full path is built first and then added to the
    // message.
    QCOMPARE(UnicaCaja(e), "Can't open file - " + e.carpeta / "NOESTA.QIM");
    QVERIFY(e.menu.porciento->isHidden());
  }

  void TheMasksOfTheAddedFormatsListTheirFiles() {
    Escena e;
    for (const char* nombre : {"a.jpg", "B.JPEG", "c.png", "d.jpe"}) e.carpeta.Escribir(nombre, {0});
    TFArchivos d(e.menu);
    const std::pair<int, QStringList> casos[] = {
        {1, {"a.jpg"}},
        {8, {"c.png"}},
        {9, {"a.jpg", "B.JPEG"}},
    };
    // B.JPEG appears only under filter 9, whose mask has both extensions, and d.jpe under none of
    // the three.
    for (const auto& [filtro, archivos] : casos) {
      d.FilterComboBox1->setCurrentIndex(filtro);
      QStringList vistos;
      for (int i = 0; i < d.FileListBox1->count(); ++i) vistos << d.FileListBox1->item(i)->text();
      QCOMPARE(vistos, archivos);
    }
  }

  void APNGAndAJPEGLoadAndConvertToQIMOnly() {
    for (const Formato f : {Formato::PNG, Formato::JPEG}) {
      Escena e;
      const std::string nombre = std::string("FOTO.") + (f == Formato::PNG ? "PNG" : "JPEG");
      e.carpeta.Escribir(nombre, prueba::Muestra(f, 5, 3));
      e.Cargar(nombre);
      QVERIFY(e.entorno.cajas.Mostradas().empty());
      QVERIFY(FormatoCargado[f]);
      QVERIFY(e.menu.FVerimagen->isVisible());
      QCOMPARE(e.menu.FVerimagen->Imagen->size(), QSize(5, 3));
      QVERIFY(e.menu.Guardarcomo1->isEnabled());
      QVERIFY(e.menu.btnsaveqim->isEnabled());
      // The reverse of a loaded QIM: saving as QIM is on, PCX and PIC are off.
      QVERIFY(!e.menu.Guardar1->isEnabled());
      QVERIFY(!e.menu.btnsavepcx->isEnabled());
      QVERIFY(!e.menu.btnsavepic->isEnabled());
      QVERIFY(e.menu.porciento->isHidden());
    }
  }

  void AFileOfNoKnownExtensionLoadsNothing() {
    Escena e;
    e.QIM("A.QIM");
    e.carpeta.Escribir("FOTO.WEBP", {0x52, 0x49});
    e.Cargar("A.QIM");
    TFVerimagen* anterior = e.menu.FVerimagen;
    e.Cargar("FOTO.WEBP");
    QVERIFY(e.entorno.cajas.Mostradas().empty());
    QVERIFY(anterior->isHidden());
    QVERIFY(e.menu.FVerimagen != anterior);
    QVERIFY(e.menu.FVerimagen->isHidden());
    QVERIFY(!FormatoCargado[Formato::QIM]);
    // Unlike a rejected file, which turns this button off, an unknown extension leaves it on,
    // although no format is loaded and no box is shown.
    QVERIFY(e.menu.bhelp->isEnabled());
    QVERIFY(!e.menu.Guardar1->isEnabled());
    QVERIFY(!e.menu.btnsaveqim->isEnabled());
    QVERIFY(e.menu.porciento->isHidden());
  }

  void AWholePathAndEveryLetterAreOpenedWithoutRegardToCase() {
    struct Caso {
      std::string en_disco;  // under the scratch folder
      QString tecleado;      // "~" stands for the scratch folder
      std::string titulo;    // the viewer's caption; "~" as above
    };
    const Caso casos[] = {
        {"Árbol.qim", "árbol.qim", "~/ÁRBOL.QIM"},
        {"ñandú.QIM", "ÑANDÚ.qim", "~/ÑANDÚ.QIM"},
        {"Fotos/Año/gato.qim", "~/fotos/año/gato.qim", "~/FOTOS/AÑO/GATO.QIM"},
        {"Fotos/gato.qim", "~/Fotos/GATO.QIM", "~/FOTOS/GATO.QIM"},
    };
    for (const Caso& c : casos) {
      Escena e;
      const std::string raiz = e.carpeta.Ruta().string();
      // The folders must exist before the sample is written into them; for a name without folders
      // this is the scratch folder itself.
      std::filesystem::create_directories((e.carpeta.Ruta() / c.en_disco).parent_path());
      e.QIM(c.en_disco, 3, 2);
      TFArchivos d(e.menu);
      d.show();
      prueba::Teclear(d.EArchivo, QString(c.tecleado).replace(u'~', QString::fromStdString(raiz)));
      // Return in the name box loads the file, just as the button does.
      QTest::keyClick(d.EArchivo, Qt::Key_Return);
      QVERIFY2(e.entorno.cajas.Mostradas().empty(), c.en_disco.c_str());
      QVERIFY2(FormatoCargado[Formato::QIM], c.en_disco.c_str());
      std::string titulo = c.titulo;
      // Only the leading "~" is replaced. The scratch path goes through MayusculasAscii, while the
      // rest of the expected title is spelt out with its accented capitals.
      titulo.replace(0, 1, MayusculasAscii(raiz));
      QCOMPARE(e.menu.FVerimagen->windowTitle().toStdString(), titulo);
    }
  }

  void PathsDoNotDoubleTheSeparator() {
    // The root already ends in a slash, so none is added; "/fotos" needs one.
    QCOMPARE(ConstruirRuta("/", "GATO.PCX"), std::string("/GATO.PCX"));
    QCOMPARE(ConstruirRuta("/fotos", "GATO.PCX"), std::string("/fotos/GATO.PCX"));
  }

 private:
  // The text of the one box shown.
  static std::string UnicaCaja(Escena& e) {
    const auto& cajas = e.entorno.cajas.Mostradas();
    // With no box or several, the count is returned as text, such as "2 boxes", so a failed
    // comparison shows how many there were.
    return cajas.size() == 1 ? cajas[0].texto : std::to_string(cajas.size()) + " boxes";
  }
};

}  // namespace imagiro

// Makes the main function with the application object that widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(imagiro::ArchivosTest)
#include "ArchivosTest.moc"

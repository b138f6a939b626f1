/*
 * Checks the window that lists the loaded image's header: its lines, the flag that decides its
 * caption, and the cases in which it stays away. The menu command returns only after the window
 * has closed, so each test sets up CuandoAparezca first and gives the command afterwards. The
 * callback copies the texts out and closes the window, and the comparisons follow once the command
 * is back.
 */
#include <QtTest>

#include "Prueba.hpp"
#include "app/Infor.hpp"
#include "pipeline/Estado.hpp"

namespace imagiro {

using prueba::CuandoAparezca;
using prueba::Escena;

class InforTest : public QObject {
  Q_OBJECT

 private slots:
  void ListsTheQimHeaderUnderItsCaption() {
    Escena e;
    e.QIM("A.QIM", 4, 3);
    e.Cargar("A.QIM");
    const QStringList esperadas{"Tipo (1) : Q", "Tipo (2) : I", "Offset : 1280",
                                "ancho : 4",    "alto : 3",     "Bits por pixel : 8"};
    for (int vez = 0; vez < 2; ++vez) {  // two uses in a row, each filled afresh
      QString titulo;
      QStringList lineas;
      const auto espera = CuandoAparezca<Tfinformacion>([&](Tfinformacion& f) {
        titulo = f.windowTitle();
        lineas = f.info->Lineas();
        f.BitBtn1->click();
      });
      e.menu.bhelp->click();
      QCOMPARE(titulo, QStringLiteral("Imagen QIM"));
      // Six lines both times; a list that was not emptied between uses would hold twelve the
      // second time.
      QCOMPARE(lineas, esperadas);
    }
  }

  // Closing the viewer disables the bhelp button but not the menu item, and the header can still
  // be listed from there.
  void TheMenuItemStillListsAfterTheViewerIsClosed() {
    Escena e;
    e.QIM("A.QIM", 4, 3);
    e.Cargar("A.QIM");
    e.menu.FVerimagen->close();
    QVERIFY(!e.menu.bhelp->isEnabled());
    QStringList lineas;
    const auto espera = CuandoAparezca<Tfinformacion>([&](Tfinformacion& f) {
      lineas = f.info->Lineas();
      f.close();
    });
    e.menu.InformacindelaImagen1->trigger();
    // value() gives an empty string when the list is too short, so a missing line fails the
    // comparison and does not crash.
    QCOMPARE(lineas.value(3), QStringLiteral("ancho : 4"));
  }

  // Each row pairs neighbours in the order BMP, TGA, PCX, QIM, GIF, PNG, JPEG. PIC has no caption
  // of its own and is passed over: PIC, PNG and JPEG together give "Imagen PNG".
  void TheFirstFlagInItsOrderDecides() {
    struct Caso {
      std::initializer_list<Formato> cargados;
      QString titulo;
    };
    const Caso casos[] = {
        {{Formato::BMP, Formato::TGA}, "Imagen BMP"},
        {{Formato::TGA, Formato::PCX}, "Imagen TGA"},
        {{Formato::PCX, Formato::QIM}, "Imagen PCX"},
        {{Formato::QIM, Formato::GIF}, "Imagen QIM"},
        {{Formato::GIF, Formato::PIC}, "Imagen GIF"},
        {{Formato::PIC, Formato::PNG, Formato::JPEG}, "Imagen PNG"},
        {{Formato::JPEG}, "Imagen JPEG"},
    };
    for (const Caso& c : casos) {
      Escena e;
      // Only the shared flags are set; no image is loaded. The second row can give TGA only if BMP
      // is clear again, so each row needs its own Escena.
      for (Formato f : c.cargados) FormatoCargado[f] = true;
      QString titulo;
      const auto espera = CuandoAparezca<Tfinformacion>([&](Tfinformacion& f) {
        titulo = f.windowTitle();
        f.close();
      });
      e.menu.InformacindelaImagen1Click();
      QCOMPARE(titulo, c.titulo);
    }
  }

  void NothingIsShownForPicOrNoFlag() {
    for (bool pic : {false, true}) {
      Escena e;
      FormatoCargado[Formato::PIC] = pic;
      // Recorded here and checked later, because a QVERIFY inside the callback would return from
      // the callback alone.
      bool mostrada = false;
      const auto espera = CuandoAparezca<Tfinformacion>([&](Tfinformacion& f) {
        mostrada = true;
        f.close();
      });
      e.menu.InformacindelaImagen1Click();  // returns at once: no window to wait for
      // Gives a window that is opened late the chance to appear before the check.
      QCoreApplication::processEvents();
      QVERIFY(!mostrada);
      QVERIFY(e.entorno.cajas.Mostradas().empty());
    }
  }

  void TheWindowIsAsDesigned() {
    Tfinformacion f(nullptr);
    QCOMPARE(f.windowTitle(), QStringLiteral("Información..."));
    QCOMPARE(f.size(), QSize(316, 336));
    QCOMPARE(f.info->geometry(), QRect(16, 8, 273, 249));
    QCOMPARE(f.BitBtn1->text(), QStringLiteral("&Aceptar"));
    QCOMPARE(f.BitBtn1->geometry(), QRect(108, 272, 89, 33));
  }
};

}  // namespace imagiro

QTEST_MAIN(imagiro::InforTest)
#include "InforTest.moc"

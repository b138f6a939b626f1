/*
 * Drives the main window: its state at the start, its commands while the viewer is in front, files
 * opened by name or by drop, closing, and the clock. Each test builds its own Escena and reads the
 * outcome from the menu's widgets, the shared FormatoCargado flags and the scene's recorded
 * message boxes. Loading a file sets its flag, shows the viewer and enables the save commands;
 * closing the viewer takes back all of that but the flag. Modal dialogs block the call that opens
 * them, so a watcher set up beforehand has to answer them.
 */
#include <QDir>
#include <QMimeData>
#include <QtTest>

#include "Prueba.hpp"
#include "app/Archivos.hpp"
#include "app/Guardar.hpp"
#include "pipeline/Estado.hpp"

namespace imagiro {

using prueba::CuandoAparezca;
using prueba::Escena;

class MenuppalTest : public QObject {
  Q_OBJECT

 private slots:
  void StartsWithTheDesignedCommands() {
    Escena e;
    TFMenuPPal& m = e.menu;
    QCOMPARE(m.windowTitle(), QStringLiteral("Menu Principal"));
    // Actions and tool buttons share only QObject as a base here, so the list type is spelled out
    // and "enabled" is read by property name.
    for (QObject* apagado : std::initializer_list<QObject*>{m.Guardarcomo1, m.btnsaveqim, m.Guardar1,
                                                            m.btnsavepcx, m.btnsavepic, m.bhelp}) {
      QVERIFY2(!apagado->property("enabled").toBool(), qPrintable(apagado->objectName()));
    }
    for (QAction* a : {m.Abrir1, m.Cerrar1, m.Salir1, m.InformacindelaImagen1, m.Acercade1}) {
      QVERIFY(a->isEnabled());
    }
    QCOMPARE(m.Abrir1->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(m.Cerrar1->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    QCOMPARE(m.Guardar1->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    QCOMPARE(m.Salir1->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));

    struct Boton {
      QToolButton* boton;
      int izquierda;
      QString pista;
    };
    const Boton botones[] = {
        {m.SpeedButton1, 5, "Abrir Imagen"},  {m.btnsaveqim, 29, "Salvar Imagen a QIM"},
        {m.btnsavepcx, 53, ""},               {m.btnsavepic, 77, ""},
        {m.SpeedButton3, 104, "Abrir imagenes .QIM"}, {m.SpeedButton4, 128, "Abrir imagenes .BMP"},
        {m.SpeedButton5, 152, "Abrir imagenes .PCX"}, {m.SpeedButton6, 176, "Abrir imagenes .GIF"},
        {m.SpeedButton2, 200, ""},            {m.SpeedButton9, 224, ""},
        {m.bhelp, 252, QStringLiteral("Información del fichero")}, {m.SpeedButton7, 280, "Salir"},
    };
    for (const Boton& b : botones) {
      // Within a group the buttons start 24 pixels apart and are 25 wide, so neighbours overlap by
      // one pixel: the first ends at 30, the next starts at 29. Wider steps, as from 77 to 104,
      // separate the groups.
      QCOMPARE(b.boton->geometry(), QRect(b.izquierda, 3, 25, 25));
      QCOMPARE(b.boton->toolTip(), b.pista);
      QVERIFY(!b.boton->icon().isNull());
    }
    QCOMPARE(m.porciento->geometry(), QRect(316, 5, 234, 21));
    QVERIFY(m.porciento->isHidden());
    QCOMPARE(m.Label1->text(), QStringLiteral("Label1"));
    // Both labels start with the same text, "Label1". It stays until the clock first runs, and the
    // clock test relies on it to tell that Label2 has changed.
    QCOMPARE(m.Label2->text(), QStringLiteral("Label1"));
    QCOMPARE(m.Timer1.interval(), 1000);
    QVERIFY(m.Timer1.isActive());
    // The viewer exists from the start and is only shown and hidden, so tests can use the pointer
    // before an image is loaded.
    QVERIFY(m.FVerimagen && m.FVerimagen->isHidden());
  }

  // The viewer is a window of its own, yet the main window's shortcuts and menus must work from
  // it. Every key is therefore sent to the viewer, and the result is put into words: the title of
  // the dialog that opened, or which window closed.
  void TheMenuAnswersWhileTheViewerHasTheFocus() {
    struct Caso {
      QKeySequence teclas;
      Qt::Key item;  // the item chosen in the menu the keys open; none for a shortcut
      QString esperado;
    };
    const Caso casos[] = {
        {QKeySequence(QStringLiteral("Ctrl+O")), Qt::Key_unknown, QStringLiteral("Explorador de Archivos")},
        {QKeySequence(QStringLiteral("Ctrl+G")), Qt::Key_unknown, QStringLiteral("Paso de imagen QIM a PCX")},
        {QKeySequence(QStringLiteral("Alt+A")), Qt::Key_A, QStringLiteral("Explorador de Archivos")},
        {QKeySequence(QStringLiteral("Alt+A")), Qt::Key_P, QStringLiteral("Paso de imagen QIM a PCX")},
        {QKeySequence(QStringLiteral("Ctrl+C")), Qt::Key_unknown, QStringLiteral("viewer closed")},
        {QKeySequence(QStringLiteral("Ctrl+X")), Qt::Key_unknown, QStringLiteral("main window closed")},
    };
    for (const Caso& c : casos) {
      Escena e;
      e.menu.show();
      e.QIM("A.QIM");
      e.Cargar("A.QIM");
      TFVerimagen* visor = e.menu.FVerimagen;
      // Activation comes through the event loop, so it is waited for and not checked once.
      QTRY_COMPARE(QApplication::activeWindow(), visor);
      // With no focused child the keys go to the viewer itself.
      QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : visor;
      QCOMPARE(foco->window(), visor);

      QString visto;
      // Set up before the keys are sent, because the dialog they open blocks until it is closed.
      // The function returns false as long as there is no visible modal window; then it notes the
      // title and presses Esc.
      const auto espera = prueba::Espera([&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return false;
        visto = w->windowTitle();
        QTest::keyClick(w, Qt::Key_Escape);
        return true;
      });
      QTest::keySequence(foco, c.teclas);
      if (c.item != Qt::Key_unknown) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Both menus have the access key A: Right moves on to the next.
        if (menu && menu != e.menu.MenuArchivo) QTest::keyClick(menu, Qt::Key_Right);
        // Asked for again, since Right closes one menu and opens another.
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY2(menu == e.menu.MenuArchivo, qPrintable(c.teclas.toString()));
        // The letter chooses the item: A opens the file dialog, P the save dialog for PCX.
        QTest::keyClick(menu, c.item);
      }
      // A title already noted is kept. The main window is looked at last, so Ctrl+X reads as "main
      // window closed" even if the viewer has gone as well.
      if (visto.isEmpty() && !visor->isVisible()) visto = QStringLiteral("viewer closed");
      if (!e.menu.isVisible()) visto = QStringLiteral("main window closed");
      QCOMPARE(visto, c.esperado);
    }
  }

  void AFileNamedOrDroppedLoadsAsIfChosenInTheOpenDialog() {
    enum class Como { Argumento, Soltado };
    for (const Como como : {Como::Argumento, Como::Soltado}) {
      Escena e;
      e.menu.show();
      // A second folder, apart from the scene's own, so that the check of the current path at the
      // end proves the load changed it.
      prueba::CarpetaTemporal otra;
      // A 4 x 3 image, so 12 pixel bytes, each with the value 1. The name is in lower case to show
      // the upper-casing in the title.
      const std::string fichero = otra.Escribir("gato.qim", prueba::ArchivoQIM(4, 3, prueba::Bytes(12, 1)));
      const QString ruta = QString::fromStdString(fichero);
      if (como == Como::Argumento) {
        e.menu.AbrirFichero(ruta);
      } else {
        QMimeData datos;
        // The web address comes first on purpose: it must be passed over and the local file after
        // it loaded.
        datos.setUrls({QUrl(QStringLiteral("https://example.org/a.qim")), QUrl::fromLocalFile(ruta)});
        // The events are made by hand and sent straight to the window, in the order of a real
        // drag: entering has to be accepted before the drop.
        QDragEnterEvent entra(QPoint(50, 50), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&e.menu, &entra);
        QVERIFY(entra.isAccepted());
        QDropEvent suelta(QPointF(50, 50), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&e.menu, &suelta);
        QVERIFY(suelta.isAccepted());
        // The load may run after the drop event has returned, so it is waited for. AbrirFichero
        // needs no such wait.
        QTRY_VERIFY(FormatoCargado[Formato::QIM]);
      }
      QVERIFY(e.entorno.cajas.Mostradas().empty());
      QVERIFY(FormatoCargado[Formato::QIM]);
      QVERIFY(e.menu.FVerimagen->isVisible());
      QCOMPARE(e.menu.FVerimagen->windowTitle().toStdString(), MayusculasAscii(fichero));
      QVERIFY(e.menu.Guardar1->isEnabled());
      QVERIFY(e.menu.bhelp->isEnabled());
      // Its folder is the one the dialogs start in.
      QCOMPARE(QDir::currentPath().toStdString(), otra.Ruta().string());
    }
  }

  // Each failure gives one box: wrong contents are reported as not a QIM, a missing file by its
  // full path. Neither sets the flag or shows the viewer, and the main window stays open.
  void AFileThatCannotBeLoadedGivesItsOneMessage() {
    Escena e;
    e.menu.show();
    e.carpeta.Escribir("MALO.QIM", prueba::Bytes(2000, 'X'));
    e.menu.AbrirFichero(QString::fromStdString(e.carpeta / "MALO.QIM"));
    e.menu.AbrirFichero(QString::fromStdString(e.carpeta / "FALTA.QIM"));
    const auto& cajas = e.entorno.cajas.Mostradas();
    QCOMPARE(cajas.size(), size_t{2});
    QCOMPARE(cajas[0].texto, std::string("No es un QIM."));
    QCOMPARE(cajas[1].texto, "Can't open file - " + e.carpeta / "FALTA.QIM");
    QVERIFY(e.menu.isVisible());
    QVERIFY(!FormatoCargado[Formato::QIM]);
    QVERIFY(e.menu.FVerimagen->isHidden());

    // Something other than a local file is refused.
    QMimeData datos;
    // Plain text carries no URL, so the drag is turned away on entering.
    datos.setText(QStringLiteral("texto"));
    QDragEnterEvent entra(QPoint(50, 50), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&e.menu, &entra);
    QVERIFY(!entra.isAccepted());
  }

  // After closing, the image still counts as loaded: its flag stays set and the information item
  // stays enabled. The flag alone therefore does not tell whether the viewer is visible.
  void CerrarClosesTheViewerAsItsCloseBoxDoes() {
    Escena e;
    e.QIM("A.QIM");
    e.Cargar("A.QIM");
    QVERIFY(e.menu.FVerimagen->isVisible());
    QVERIFY(e.menu.bhelp->isEnabled());
    e.menu.Cerrar1->trigger();
    QVERIFY(e.menu.FVerimagen->isHidden());
    for (QObject* apagado : std::initializer_list<QObject*>{e.menu.bhelp, e.menu.Guardar1,
                                                            e.menu.Guardarcomo1, e.menu.btnsavepcx,
                                                            e.menu.btnsaveqim, e.menu.btnsavepic}) {
      QVERIFY(!apagado->property("enabled").toBool());
    }
    QVERIFY(e.menu.InformacindelaImagen1->isEnabled());
    QVERIFY(FormatoCargado[Formato::QIM]);
  }

  void TheClockShowsTheDateAndTheTime() {
    Escena e;
    // Called directly, which saves waiting a second for the timer.
    e.menu.Timer1Timer();
    const QLocale local = QLocale::system();
    QCOMPARE(e.menu.Label1->text(), local.toString(QDate::currentDate(), QLocale::ShortFormat));
    // The second may change between the tick and the check, so the one before is accepted too: a
    // label showing 06 passes when the clock already reads 07.
    const QString hora = e.menu.Label2->text();
    QVERIFY(!hora.isEmpty() && hora != QStringLiteral("Label1"));
    // The seconds are there; the time zone is not.
    QVERIFY(hora.contains(QTime::currentTime().toString(QStringLiteral("ss"))) ||
            hora.contains(QTime::currentTime().addSecs(-1).toString(QStringLiteral("ss"))));
    QVERIFY2(!hora.contains(QDateTime::currentDateTime().timeZoneAbbreviation()), qPrintable(hora));
  }

  // In Qt's time formats t stands for the time zone. Dropping only that letter from a format such
  // as "H:mm:ss (t)" would leave empty brackets, and without brackets a trailing space, so both
  // leftovers are checked for as well.
  void TheClockLeavesOutTheTimeZone() {
    const std::pair<QLocale::Language, QLocale::Territory> locales[] = {
        {QLocale::Spanish, QLocale::Spain},
        {QLocale::English, QLocale::UnitedStates},
        {QLocale::German, QLocale::Germany},
        {QLocale::C, QLocale::AnyTerritory},
    };
    for (const auto& [idioma, pais] : locales) {
      const QLocale local(idioma, pais);
      const QString formato = FormatoHora(local);
      QVERIFY2(!formato.contains(u't') && !formato.contains(QStringLiteral("()")),
               qPrintable(local.name() + ": " + formato));
      QVERIFY2(formato.contains(QStringLiteral("ss")), qPrintable(local.name() + ": " + formato));
      QCOMPARE(formato, formato.trimmed());
    }
  }

  void SalirClosesTheMainWindow() {
    Escena e;
    // Shown first, since a window that was never shown counts as hidden and the check would prove
    // nothing.
    e.menu.show();
    e.menu.SpeedButton7->click();
    QVERIFY(e.menu.isHidden());
  }
};

}  // namespace imagiro

QTEST_MAIN(imagiro::MenuppalTest)
#include "MenuppalTest.moc"

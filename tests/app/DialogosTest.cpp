// What the open and save dialogs share, driven by keys and clicks: typing
// replaces the mask, Enter presses the dialog's command button, Esc closes.
#include <QtTest>
#include <memory>

#include "Prueba.hpp"
#include "app/Archivos.hpp"
#include "app/Guardar.hpp"
#include "pipeline/Estado.hpp"

namespace imagiro {

using prueba::Escena;

namespace {

// Picks which of the two dialogs Mostrar builds, and with it the mask, the file names and the
// check made at the end of a case.
enum class Dialogo { Abrir, Guardar };

// A dialog shown and active: the open dialog, or the PCX save dialog with a
// QIM image loaded.
struct Abierto {
  // Owns the dialog. controles points into the same object, so it is valid only while this pointer
  // holds it.
  std::unique_ptr<QDialog> dialogo;
  ControlesArchivo* controles = nullptr;
};

// The two dialogs share QDialog and ControlesArchivo as bases but no single type here, so each is
// built under its own type and then kept as one pointer to each base. The save case loads A.QIM,
// so the caller must have written that file before the call.
Abierto Mostrar(Escena& e, Dialogo cual) {
  Abierto a;
  if (cual == Dialogo::Abrir) {
    auto d = std::make_unique<TFArchivos>(e.menu);
    // Taken before the move, which leaves d null. The object itself stays where it is on the heap,
    // so the pointer remains good.
    a.controles = d.get();
    a.dialogo = std::move(d);
  } else {
    e.Cargar("A.QIM");
    auto d = std::make_unique<TFGuardar>(&e.menu, QStringLiteral("Imagen PCX (*.PCX)|*.PCX"));
    a.controles = d.get();
    a.dialogo = std::move(d);
  }
  a.dialogo->show();
  a.dialogo->activateWindow();
  // Only a warning: QVERIFY returns without a value, which a function returning Abierto cannot do.
  // Without activation the focus checks in the tests would fail later on.
  if (!QTest::qWaitForWindowActive(a.dialogo.get())) qWarning("dialog not active");
  return a;
}

const char* NombreDe(Dialogo d) { return d == Dialogo::Abrir ? "open" : "save"; }

}  // namespace

// Q_OBJECT in a .cpp file needs the .moc include at the end. QtTest finds the private slots
// through it and runs each as a test.
class DialogosTest : public QObject {
  Q_OBJECT

 private slots:
  // Focus reaches the edit in three ways: as the dialog opens, by Shift+Tab from the list, and by
  // a first click. Each must leave the mask selected, so that the first typed letter replaces it.
  void TypingReplacesTheMask() {
    enum class Foco { Inicial, Tabulador, PrimerClic };
    for (const Dialogo cual : {Dialogo::Abrir, Dialogo::Guardar}) {
      for (const Foco foco : {Foco::Inicial, Foco::Tabulador, Foco::PrimerClic}) {
        Escena e;
        e.QIM("A.QIM");
        Abierto a = Mostrar(e, cual);
        TEditArchivo* edit = a.controles->EArchivo;
        const QString mascara = cual == Dialogo::Abrir ? QStringLiteral("*.QIM") : QStringLiteral("*.PCX");
        QCOMPARE(edit->text(), mascara);
        if (foco != Foco::Inicial) {
          a.controles->FileListBox1->setFocus();
          QCOMPARE(QApplication::focusWidget(), a.controles->FileListBox1);
        }
        if (foco == Foco::Tabulador) QTest::keyClick(a.controles->FileListBox1, Qt::Key_Backtab, Qt::ShiftModifier);
        // At the edit's left end: a click that only placed the cursor would put the name before the mask.
        if (foco == Foco::PrimerClic) QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
        QCOMPARE(QApplication::focusWidget(), edit);
        // The keys go to whatever has the focus, as real typing would. A mask that was kept would
        // show up as "*.QIMGATO.QIM" or the like.
        QTest::keyClicks(QApplication::focusWidget(), "gato.qim");
        // The dialog's name is added to both sides only so that a failure tells which dialog it
        // was.
        QCOMPARE(edit->text() + " " + NombreDe(cual), QStringLiteral("GATO.QIM ") + NombreDe(cual));
      }
    }
  }

  void EnterPressesTheCommandButtonAndEscCloses() {
    struct Caso {
      Dialogo cual;
      bool en_la_lista;  // else in EArchivo
      Qt::Key tecla;
      bool hecho;        // the file loaded or written
    };
    const Caso casos[] = {
        {Dialogo::Abrir, false, Qt::Key_Return, true},  {Dialogo::Abrir, true, Qt::Key_Return, true},
        {Dialogo::Abrir, false, Qt::Key_Enter, true},   {Dialogo::Abrir, false, Qt::Key_Escape, false},
        {Dialogo::Abrir, true, Qt::Key_Escape, false},  {Dialogo::Guardar, false, Qt::Key_Return, true},
        {Dialogo::Guardar, true, Qt::Key_Return, true}, {Dialogo::Guardar, false, Qt::Key_Escape, false},
    };
    for (const Caso& c : casos) {
      Escena e;
      e.QIM("A.QIM");
      Abierto a = Mostrar(e, c.cual);
      // The B files are written once the dialog is already up, so its directory is set again below
      // before the list is searched for them.
      e.QIM("B.QIM");
      // Three bytes are enough: the file has to be in the list, and a real save over it must
      // change its contents.
      e.carpeta.Escribir("B.PCX", {1, 2, 3});
      a.controles->DirectoryListBox1->PonerDirectorio(QString::fromStdString(e.carpeta.Ruta().string()));
      const std::string destino = e.carpeta / (c.cual == Dialogo::Abrir ? "B.QIM" : "B.PCX");
      QWidget* donde = a.controles->EArchivo;
      if (c.en_la_lista) {
        TFileListBox* lista = a.controles->FileListBox1;
        donde = lista;
        const QString nombre = c.cual == Dialogo::Abrir ? QStringLiteral("B.QIM") : QStringLiteral("B.PCX");
        const auto items = lista->findItems(nombre, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(items[0]).center());
        QCOMPARE(a.controles->EArchivo->text(), nombre);
      } else {
        QTest::keyClicks(donde, c.cual == Dialogo::Abrir ? "b.qim" : "b.pcx");
      }
      const auto antes = prueba::LeerTodo(destino);
      QTest::keyClick(donde, c.tecla);

      const QString caso = QStringLiteral("%1, %2, key %3").arg(NombreDe(c.cual), c.en_la_lista ? "list" : "edit").arg(c.tecla);
      // Hidden in every case: Enter closes the dialog after its work is done, Esc without doing
      // any.
      QVERIFY2(a.dialogo->isHidden(), qPrintable(caso));
      // The save cases write over an existing B.PCX, so this also shows that no box came up about
      // replacing it.
      QVERIFY2(e.entorno.cajas.Mostradas().empty(), qPrintable(caso));
      if (c.cual == Dialogo::Abrir) {
        QCOMPARE(FormatoCargado[Formato::QIM] && e.menu.FVerimagen->windowTitle().endsWith("B.QIM"), c.hecho);
      } else {
        // After Esc the three bytes must still be there; after Return they must have given way to
        // the image.
        QCOMPARE(prueba::LeerTodo(destino) != antes, c.hecho);
      }
    }
  }
};

}  // namespace imagiro

QTEST_MAIN(imagiro::DialogosTest)
#include "DialogosTest.moc"

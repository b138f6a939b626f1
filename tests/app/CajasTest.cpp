/*
 * Checks the message boxes by raising them as Qt windows, reading what they show and answering
 * them as a user would. A slot sets up a watcher with `CuandoAparezca` before making the call that
 * shows the box, and the watcher records the contents and closes the box so that the call can
 * return. `init` installs `cajas_` in the environment before a slot runs, and `cleanup` empties
 * the environment after it, so the order of the slots does not matter.
 */
#include <QMessageBox>
#include <QtTest>

#include "Prueba.hpp"
#include "app/Cajas.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"

namespace imagiro {

using prueba::CuandoAparezca;

class CajasTest : public QObject {
  Q_OBJECT

  struct Vista {
    QString titulo, texto;
    QMessageBox::Icon icono = QMessageBox::NoIcon;
    QMessageBox::StandardButtons botones;
  };

  // Shows a box through `mostrar`, records it and answers with `respuesta`.
  static Vista Mostrar(const std::function<void()>& mostrar,
                       QMessageBox::StandardButton respuesta = QMessageBox::Ok) {
    // Declared before the watcher, which writes to it by reference, so it outlives the watcher.
    Vista v;
    const auto espera = CuandoAparezca<QMessageBox>([&](QMessageBox& caja) {
      v = {caja.windowTitle(), caja.text(), caja.icon(), caja.standardButtons()};
      // `button` returns null for a button the box lacks, so `respuesta` must be one of those
      // shown.
      caja.button(respuesta)->click();
    });
    mostrar();
    return v;
  }

 private slots:
  void init() { InstalarEntorno({nullptr, nullptr, &cajas_, nullptr}); }
  void cleanup() { InstalarEntorno({}); }

  void EachBoxHasItsCaptionIconAndButtons() {
    struct Caso {
      std::function<void()> mostrar;
      QString titulo, texto;
      QMessageBox::Icon icono;
    };
    // The last two rows throw inside `EjecutarComando`: a `bad_alloc` must end as a warning, and
    // `EInOutError(100)` as a critical box captioned "IMAGIRO".
    const Caso casos[] = {
        {[] { cajas().Informacion("No es un QIM."); }, "Information", "No es un QIM.",
         QMessageBox::Information},
        {[] { InformarES("Can't open file - /X.QIM"); }, "Warning", "Can't open file - /X.QIM",
         QMessageBox::Warning},
        {[] { EjecutarComando([] { throw std::bad_alloc(); }); }, "Warning", "Not enough memory",
         QMessageBox::Warning},
        {[] { EjecutarComando([] { throw EInOutError(100); }); }, "IMAGIRO",
         "Read beyond end of file.", QMessageBox::Critical},
    };
    for (const Caso& c : casos) {
      const Vista v = Mostrar(c.mostrar);
      QCOMPARE(v.titulo, c.titulo);
      QCOMPARE(v.texto, c.texto);
      QCOMPARE(v.icono, c.icono);
      QCOMPARE(v.botones, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
  }

  void TheQuestionAnswersYesOrNo() {
    for (const auto& [respuesta, si] : {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false}}) {
      // Starts as the opposite of the expected answer, so the comparison passes only if `Pregunta`
      // returned the right one.
      bool dicho = !si;
      const Vista v = Mostrar([&] { dicho = cajas().Pregunta("Formula", "¿Americana?"); }, respuesta);
      QCOMPARE(dicho, si);
      QCOMPARE(v.titulo, QStringLiteral("Formula"));
      QCOMPARE(v.texto, QStringLiteral("¿Americana?"));
      QCOMPARE(v.icono, QMessageBox::NoIcon);
      QCOMPARE(v.botones, QMessageBox::Yes | QMessageBox::No);
    }
  }

  void TheConsoleShowsItsLineUntilAKeyIsPressed() {
    QString linea;
    const auto espera = CuandoAparezca<TFConsola>([&](TFConsola& c) {
      linea = c.Texto->text();
      QTest::keyClick(&c, Qt::Key_Space);
    });
    cajas().Consola("No hay datos de imagen");
    QCOMPARE(linea, QStringLiteral("No hay datos de imagen"));
  }

 private:
  CajasQt cajas_;
};

}  // namespace imagiro

QTEST_MAIN(imagiro::CajasTest)
#include "CajasTest.moc"

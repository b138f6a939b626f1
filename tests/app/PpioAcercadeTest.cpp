/*
 * Checks the splash window and the about window: their texts, how the splash ends, and the label
 * that names the portrait under the mouse. The splash runs modally and ends by its own timer or by
 * being closed, whichever comes first. The about window is driven with simulated mouse moves,
 * whose order matters because the label keeps its text over some widgets.
 */
#include <QtTest>

#include "Prueba.hpp"
#include "app/Acercade.hpp"
#include "app/Ppio.hpp"

namespace imagiro {

using prueba::CuandoAparezca;

class PruebaPpio : public QObject {
  Q_OBJECT

 private slots:
  void TheSplashIsAsDesigned() {
    TFportada p;
    QCOMPARE(p.windowTitle(), QStringLiteral("I M A G I R O  1.3"));
    QCOMPARE(p.Label2->text(), QStringLiteral("IMAGIRO 1.3"));
    QCOMPARE(p.Timer1.interval(), 5000);
    QVERIFY(p.Timer1.isActive());  // from creation, not from showing
  }

  // Built with 1 in place of the usual 5000, so the test does not wait five seconds. That exec
  // returns at all is the main check.
  void ItsTimerEndsTheModalShowing() {
    TFportada p(nullptr, 1);
    p.exec();
    QVERIFY(p.isHidden());
  }

  void ItsCloseBoxEndsItAtOnce() {
    TFportada p;
    const auto espera = CuandoAparezca<TFportada>([](TFportada& f) { f.close(); });
    p.exec();
    QVERIFY(p.isHidden());
    // The timer is still running, so it was the closing and not the timer that ended exec.
    QVERIFY(p.Timer1.isActive());
  }

  // Images 2 and 3 are crossed with the credits: Image2 shows kCreditos[2] and Image3
  // kCreditos[1]. The memo leaves the last credit standing, while the form and the large picture
  // clear it.
  void TheCreditLabelFollowsThePortraitUnderTheMouse() {
    for (int vez = 0; vez < 2; ++vez) {  // "autores" again on each opening
      TFacercade a(nullptr);
      a.show();
      // The window must be on screen before mouse moves can reach its widgets.
      QVERIFY(QTest::qWaitForWindowExposed(&a));
      QCOMPARE(a.Label2->text(), QStringLiteral("autores"));
      // geometry() is relative to the parent, so this suits direct children of the window. The
      // point in Image5 goes through mapTo.
      auto sobre = [&](QWidget* w) { QTest::mouseMove(&a, w->geometry().center()); };
      sobre(a.Image1);
      QCOMPARE(a.Label2->text(), QString::fromUtf8(kCreditos[0]));
      sobre(a.Memo1);  // nothing bound there
      QCOMPARE(a.Label2->text(), QString::fromUtf8(kCreditos[0]));
      QTest::mouseMove(&a, QPoint(8, 300));  // the form itself
      QCOMPARE(a.Label2->text(), QString());
      sobre(a.Image4);
      QCOMPARE(a.Label2->text(), QString::fromUtf8(kCreditos[3]));
      QTest::mouseMove(&a, a.Image5->mapTo(&a, QPoint(60, 50)));  // the large picture
      QCOMPARE(a.Label2->text(), QString());
      sobre(a.Image3);
      QCOMPARE(a.Label2->text(), QString::fromUtf8(kCreditos[1]));
      sobre(a.Image2);
      QCOMPARE(a.Label2->text(), QString::fromUtf8(kCreditos[2]));
    }
  }

  void TheAboutWindowIsAsDesigned() {
    TFacercade a(nullptr);
    QCOMPARE(a.windowTitle(), QStringLiteral("Acerca de..."));
    QCOMPARE(a.Label4->text(), QStringLiteral("IMAGIRO 1.0"));
    QCOMPARE(a.Label1->text(), QString(37, u'-'));
    const QStringList lineas = a.Memo1->toPlainText().split(u'\n');
    QCOMPARE(lineas.size(), 11);
    QCOMPARE(lineas[1], QStringLiteral("  Esta  aplicacion ha  sido"));
    QCOMPARE(lineas[4], QStringLiteral(" grafico    didactico    QIM."));
    QCOMPARE(lineas[6], QStringLiteral("  Asignatura:"));
    QCOMPARE(lineas[8], QStringLiteral("  Profesor:"));
    QVERIFY(!a.Memo1->isEnabled());
    for (const char* credito : kCreditos) {
      // A credit is a name, a space, and something with an @ in brackets.
      QVERIFY(QRegularExpression(QStringLiteral("^.+ \\(.+@.+\\)$")).match(QString::fromUtf8(credito)).hasMatch());
    }
    const auto espera = CuandoAparezca<TFacercade>([](TFacercade& f) { f.BitBtn1->click(); });
    a.exec();
    QVERIFY(a.isHidden());
  }
};

}  // namespace imagiro

QTEST_MAIN(imagiro::PruebaPpio)
#include "PpioAcercadeTest.moc"

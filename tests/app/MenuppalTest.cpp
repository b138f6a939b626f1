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
      QCOMPARE(b.boton->geometry(), QRect(b.izquierda, 3, 25, 25));
      QCOMPARE(b.boton->toolTip(), b.pista);
      QVERIFY(!b.boton->icon().isNull());
    }
    QCOMPARE(m.porciento->geometry(), QRect(316, 5, 234, 21));
    QVERIFY(m.porciento->isHidden());
    QCOMPARE(m.Label1->text(), QStringLiteral("Label1"));
    QCOMPARE(m.Label2->text(), QStringLiteral("Label1"));
    QCOMPARE(m.Timer1.interval(), 1000);
    QVERIFY(m.Timer1.isActive());
    QVERIFY(m.FVerimagen && m.FVerimagen->isHidden());
  }

  void TheOpenCommandsSetTheirFilters() {
    Escena e;
    struct Caso {
      void (TFMenuPPal::*comando)();
      QString filtro;
    };
    const Caso casos[] = {
        {&TFMenuPPal::Abrir1Click, kFiltroArchivos},
        {&TFMenuPPal::SpeedButton3Click, "Imagen QIM (*.QIM)|*.QIM"},
        {&TFMenuPPal::SpeedButton4Click, "Imagen BMP (*.BMP)|*.BMP"},
        {&TFMenuPPal::SpeedButton5Click, "Imagen PCX (*.PCX)|*.PCX"},
        {&TFMenuPPal::SpeedButton6Click, "Imagen GIF (*.GIF)|*.GIF"},
        {&TFMenuPPal::SpeedButton2Click, "Imagen TGA (*.TGA)|*.TGA"},
        {&TFMenuPPal::verpic1Click, "Imagen PIC (*.PIC)|*.PIC"},
    };
    for (const Caso& c : casos) {
      QString filtro, mascara;
      const auto espera = CuandoAparezca<TFArchivos>([&](TFArchivos& d) {
        filtro = d.FilterComboBox1->Filtro();
        mascara = d.EArchivo->text();
        d.CancelBtn->click();
      });
      (e.menu.*c.comando)();
      QCOMPARE(filtro, c.filtro);
      QCOMPARE(mascara, c.filtro.section(u'|', 1, 1));
    }
  }

  void TheSaveCommandsSetTheirFiltersAndCaptions() {
    Escena e;
    struct Caso {
      void (TFMenuPPal::*comando)();
      QString filtro;
      QString titulo;
    };
    const Caso casos[] = {
        {&TFMenuPPal::Guardarcomo1Click, kFiltroQIM, QStringLiteral("Transformación de la Imagen a formato QIM")},
        {&TFMenuPPal::Guardar1Click, kFiltroPCX, QStringLiteral("Paso de imagen QIM a PCX")},
        {&TFMenuPPal::salvarapic1Click, kFiltroPIC, QStringLiteral("Paso de imagen QIM a PIC")},
    };
    for (const Caso& c : casos) {
      QString filtro, titulo;
      const auto espera = CuandoAparezca<TFGuardar>([&](TFGuardar& d) {
        filtro = d.FilterComboBox1->Filtro();
        titulo = d.windowTitle();
        d.CancelBtn->click();
      });
      (e.menu.*c.comando)();
      QCOMPARE(filtro, c.filtro);
      QCOMPARE(titulo, c.titulo);
    }
  }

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
    e.menu.Timer1Timer();
    const QLocale local = QLocale::system();
    QCOMPARE(e.menu.Label1->text(), local.toString(QDate::currentDate(), QLocale::ShortFormat));
    const QString hora = e.menu.Label2->text();
    QVERIFY(!hora.isEmpty() && hora != QStringLiteral("Label1"));
    // The seconds are there; the time zone is not.
    QVERIFY(hora.contains(QTime::currentTime().toString(QStringLiteral("ss"))) ||
            hora.contains(QTime::currentTime().addSecs(-1).toString(QStringLiteral("ss"))));
    QVERIFY2(!hora.contains(QDateTime::currentDateTime().timeZoneAbbreviation()), qPrintable(hora));
  }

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
    e.menu.show();
    e.menu.SpeedButton7->click();
    QVERIFY(e.menu.isHidden());
  }
};

}  // namespace imagiro

QTEST_MAIN(imagiro::MenuppalTest)
#include "MenuppalTest.moc"

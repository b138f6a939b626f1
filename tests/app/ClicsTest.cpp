// The program driven as its user drives it: toolbar buttons clicked, menus
// opened and their items chosen, shortcuts and access keys pressed, names
// typed into the dialogs and their buttons clicked; and the texts the user
// reads, compared with the design.
#include <QMenuBar>
#include <QtTest>

#include "Prueba.hpp"
#include "app/Acercade.hpp"
#include "app/Archivos.hpp"
#include "app/Guardar.hpp"
#include "app/Infor.hpp"
#include "comun/Muestras.hpp"
#include "pipeline/Estado.hpp"

namespace imagiro {

using prueba::Bytes;
using prueba::CuandoAparezca;
using prueba::Escena;

namespace {

// How a user gives a command.
enum class Via { Boton, Menu, Atajo, Teclas };

// Used to label failures. The return after the switch is for a value outside the four enumerators.
const char* NombreDe(Via v) {
  switch (v) {
    case Via::Boton: return "button";
    case Via::Menu: return "menu";
    case Via::Atajo: return "shortcut";
    case Via::Teclas: return "access keys";
  }
  return "";
}

// The letter after "&" in a text, as a key.
Qt::Key Acceso(const QString& texto) {
  // "&Archivo" gives `Key_A`, as Qt numbers the keys A to Z by their capital letters. A text
  // without "&", or ending in it, gives `Key_unknown`, and the size test keeps `i + 1` inside the
  // text.
  const qsizetype i = texto.indexOf(u'&');
  return i < 0 || i + 1 >= texto.size() ? Qt::Key_unknown
                                        : static_cast<Qt::Key>(texto[i + 1].toUpper().unicode());
}

// Titles are compared whole, with their "&", so the caller passes "&Archivo" and not "Archivo".
// Null when no title matches.
QMenu* MenuDe(TFMenuPPal& m, const QString& titulo) {
  for (QAction* a : m.menuBar()->actions()) {
    if (a->text() == titulo) return a->menu();
  }
  return nullptr;
}

// Accepts the null that `MenuDe` may return, so the two lookups can be chained and checked once at
// the end.
QAction* ItemDe(QMenu* menu, const QString& texto) {
  if (menu == nullptr) return nullptr;
  for (QAction* a : menu->actions()) {
    if (a->text() == texto) return a;
  }
  return nullptr;
}

// Null both when no popup is open and when the open one is not a menu.
QMenu* MenuAbierto() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// A modal window in a line: its kind and caption; for the file dialogs, the
// entries of the filter list, the selected one, and the text of EArchivo.
QString Describir(QWidget* w) {
  // Stays "other" when none of the casts below matches, so an unexpected window shows up in the
  // comparison instead of passing unnoticed.
  QString tipo = QStringLiteral("other");
  if (dynamic_cast<TFArchivos*>(w)) tipo = QStringLiteral("open");
  if (dynamic_cast<TFGuardar*>(w)) tipo = QStringLiteral("save");
  if (dynamic_cast<Tfinformacion*>(w)) tipo = QStringLiteral("information");
  if (dynamic_cast<TFacercade*>(w)) tipo = QStringLiteral("about");
  QStringList partes{tipo, w->windowTitle()};
  // Both file dialogs are read through `ControlesArchivo`. A window without it yields just kind
  // and caption, as in "about | Acerca de...".
  if (auto* c = dynamic_cast<ControlesArchivo*>(w)) {
    QStringList filtros;
    for (int i = 0; i < c->FilterComboBox1->count(); ++i) {
      // An entry becomes "text=data". A mask may itself contain ";", as "*.JPG;*.JPEG" does, which
      // is harmless because the joined line is compared whole and not split again.
      filtros << c->FilterComboBox1->itemText(i) + u'=' + c->FilterComboBox1->itemData(i).toString();
    }
    partes << filtros.join(u';') << c->FilterComboBox1->currentText() << c->EArchivo->text();
  }
  return partes.join(QStringLiteral(" | "));
}

// What the program loads before the command is given.
enum class Carga { Nada, QIM, BMP };

// One command with the ways of giving it. The button is a pointer to member because a new main
// window is built for each way tried, so no widget exists yet when the table is written. `menu`
// and `item` are set together or both null.
struct Orden {
  Carga carga;
  QToolButton* TFMenuPPal::*boton;  // null: no button
  const char* menu;                 // null: no menu item
  const char* item;
  const char* atajo;                // null: no shortcut
  QString esperado;                 // the modal window, or what became of the windows
};

// Written in the form `Describir` produces, so the order of the entries is checked too.
const QString kTodosLosFiltros = QStringLiteral(
    "Imagen QIM (*.QIM)=*.QIM;Imagen JPEG (*.JPG)=*.JPG;Imagen GIF (*.GIF)=*.GIF;"
    "Imagen PCX (*.PCX)=*.PCX;Imagen TARGA (*.TGA)=*.TGA;Imagen BMP (*.BMP)=*.BMP;"
    "Imagen PIC (*.PIC)=*.PIC;Todos los archivos (*.*)=*.*;"
    "Imagen PNG (*.PNG)=*.PNG;Imagen JPEG (*.JPG;*.JPEG)=*.JPG;*.JPEG");

// Expected line for the open dialog with a single filter. "Imagen BMP (*.BMP)=*.BMP" is cut at
// "=": the description must be the selected entry, and the mask "*.BMP" must be the text in
// `EArchivo`.
QString Abrir(const char* filtro) {
  const QString f = QString::fromUtf8(filtro);
  const QString descripcion = f.section(u'=', 0, 0);
  const QString mascara = f.section(u'=', 1, 1);
  return QStringLiteral("open | Explorador de Archivos | ") + f + " | " + descripcion + " | " + mascara;
}

// Same cut as in `Abrir`, but the caption is a parameter because it names the conversion.
QString Guardar(const char* titulo, const char* filtro) {
  const QString f = QString::fromUtf8(filtro);
  return QStringLiteral("save | ") + QString::fromUtf8(titulo) + " | " + f + " | " +
         f.section(u'=', 0, 0) + " | " + f.section(u'=', 1, 1);
}

// Loads a file of the folder as a user does: the open button, the name
// typed, "C&argar Imagen" clicked.
void Teclear(Escena& e, const std::string& nombre) {
  // The watcher has to exist before the click on the main window's button, since that click opens
  // the modal dialog. The `SpeedButton1` clicked in here is the dialog's own.
  const auto espera = CuandoAparezca<TFArchivos>([&](TFArchivos& d) {
    QTest::keyClicks(d.EArchivo, QString::fromStdString(nombre));
    QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
    if (d.isVisible()) QTest::keyClick(&d, Qt::Key_Escape);  // the load did not start
  });
  QTest::mouseClick(e.menu.SpeedButton1, Qt::LeftButton);
}

// A small file of format `f`, loaded as a user does.
void CargarConClics(Escena& e, Formato f) {
  // The 5 × 3 sample is written as "fuente." plus the format's extension, and typed under that
  // same name.
  const std::string nombre = std::string("fuente.") + prueba::ExtensionDe(f);
  e.carpeta.Escribir(nombre, prueba::Muestra(f, 5, 3));
  Teclear(e, nombre);
}

// Waits for the window to become active, because shortcuts and access keys act on the active
// window.
void Mostrar(TFMenuPPal& m) {
  m.show();
  m.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&m));
}

// QIM → PCX: the header's fields and the lines' runs decoded; true when the
// file holds `indices` (ancho × alto) and `paleta` after the marker 12.
bool EsPCX(const Bytes& pcx, std::int32_t ancho, std::int32_t alto, const Bytes& indices,
           const Bytes& paleta) {
  // 128 bytes of header plus 769 for the marker and the 256 × 3 palette make 897 at least. The
  // size is tested first, so the indexing below stays inside the file.
  if (pcx.size() < 128 + 769 || pcx[0] != 10 || pcx[1] != 5 || pcx[2] != 1 || pcx[3] != 8) return false;
  auto u16 = [&](std::size_t i) { return pcx[i] | pcx[i + 1] << 8; };
  // The limits in the header are inclusive and start at 0, so a width of 5 is stored as 4 and a
  // height of 3 as 2.
  if (u16(4) != 0 || u16(6) != 0 || u16(8) != ancho - 1 || u16(10) != alto - 1 || pcx[65] != 1) return false;
  // Taken from the file because a line may be stored longer than the picture is wide; the bytes
  // past `ancho` are skipped in the comparison.
  const auto por_linea = static_cast<std::size_t>(u16(66));
  Bytes lineas;
  // A byte from 0xC0 up holds a count in its low six bits and the next byte is the value, so C3 07
  // gives 07 07 07. A lower byte stands for itself. A count in the last position would take the
  // marker as its value, which is still inside the file.
  for (std::size_t i = 128; i < pcx.size() - 769;) {
    const std::uint8_t b = pcx[i++];
    const std::size_t n = b >= 0xC0 ? b & 0x3Fu : 1;
    const std::uint8_t v = b >= 0xC0 ? pcx[i++] : b;
    lineas.insert(lineas.end(), n, v);
  }
  // The decoded total must be exact before the rows are indexed: 3 rows of 6 stored bytes need 18.
  if (lineas.size() != por_linea * static_cast<std::size_t>(alto)) return false;
  for (std::int32_t y = 0; y < alto; ++y) {
    for (std::int32_t x = 0; x < ancho; ++x) {
      if (lineas[static_cast<std::size_t>(y) * por_linea + static_cast<std::size_t>(x)] !=
          indices[static_cast<std::size_t>(y * ancho + x)]) {
        return false;
      }
    }
  }
  return pcx[pcx.size() - 769] == 12 && Bytes(pcx.end() - 768, pcx.end()) == paleta;
}

}  // namespace

// Runs the commands on real windows, with a new `Escena` per case so that what one case loads,
// closes or writes does not reach the next. The slots share one order: show the main window and
// load a picture if needed, set up a watcher for the modal window, give the command, then compare
// what the watcher saw. The last slot differs: it builds the dialogs without showing them and
// compares their texts.
class ClicsTest : public QObject {
  Q_OBJECT

 private slots:
  // Tries each command in every way its row offers and compares the window that opens, or the
  // state of the windows when none does.
  void EachButtonMenuItemAndShortcutOpensItsWindow() {
    // `carga` puts the program in the state the command starts from: saving as QIM runs with a BMP
    // loaded, saving as PCX or PIC with a QIM. The last field uses the wording of `Describir`, or
    // the "no modal window" line built further down.
    const Orden ordenes[] = {
        {Carga::Nada, &TFMenuPPal::SpeedButton1, "&Archivo", "&Abrir", "Ctrl+O",
         QStringLiteral("open | Explorador de Archivos | ") + kTodosLosFiltros +
             " | Imagen QIM (*.QIM) | *.QIM"},
        {Carga::Nada, &TFMenuPPal::SpeedButton3, nullptr, nullptr, nullptr, Abrir("Imagen QIM (*.QIM)=*.QIM")},
        {Carga::Nada, &TFMenuPPal::SpeedButton4, nullptr, nullptr, nullptr, Abrir("Imagen BMP (*.BMP)=*.BMP")},
        {Carga::Nada, &TFMenuPPal::SpeedButton5, nullptr, nullptr, nullptr, Abrir("Imagen PCX (*.PCX)=*.PCX")},
        {Carga::Nada, &TFMenuPPal::SpeedButton6, nullptr, nullptr, nullptr, Abrir("Imagen GIF (*.GIF)=*.GIF")},
        {Carga::Nada, &TFMenuPPal::SpeedButton2, nullptr, nullptr, nullptr, Abrir("Imagen TGA (*.TGA)=*.TGA")},
        {Carga::Nada, &TFMenuPPal::SpeedButton9, nullptr, nullptr, nullptr, Abrir("Imagen PIC (*.PIC)=*.PIC")},
        {Carga::BMP, &TFMenuPPal::btnsaveqim, "&Archivo", "Guardar como &QIM", nullptr,
         Guardar("Transformación de la Imagen a formato QIM", "Imagen QIM (*.QIM)=*.QIM")},
        {Carga::QIM, &TFMenuPPal::btnsavepcx, "&Archivo", "Guardar como &PCX", "Ctrl+G",
         Guardar("Paso de imagen QIM a PCX", "Imagen PCX (*.PCX)=*.PCX")},
        {Carga::QIM, &TFMenuPPal::btnsavepic, nullptr, nullptr, nullptr,
         Guardar("Paso de imagen QIM a PIC", "Imagen PIC (*.PIC)=*.PIC")},
        {Carga::QIM, &TFMenuPPal::bhelp, "&Ayuda", "&Información de la Imagen...", nullptr,
         QStringLiteral("information | Imagen QIM")},
        {Carga::Nada, nullptr, "&Ayuda", "&Acerca de...", nullptr, QStringLiteral("about | Acerca de...")},
        {Carga::QIM, nullptr, "&Archivo", "&Cerrar", "Ctrl+C",
         QStringLiteral("no modal window | main window shown | viewer hidden")},
        {Carga::Nada, &TFMenuPPal::SpeedButton7, "&Archivo", "&Salir", "Ctrl+X",
         QStringLiteral("no modal window | main window hidden | viewer hidden")},
    };
    for (const Orden& o : ordenes) {
      for (const Via via : {Via::Boton, Via::Menu, Via::Atajo, Via::Teclas}) {
        // The first row runs four times, while a row with just a button runs once. Access keys
        // depend on the menu entry, as the menu clicks do.
        if ((via == Via::Boton && !o.boton) || (via == Via::Menu && !o.menu) ||
            (via == Via::Teclas && !o.menu) || (via == Via::Atajo && !o.atajo)) {
          continue;
        }
        const QString caso = QStringLiteral("%1 by %2").arg(QString::fromUtf8(o.item ? o.item : "button"),
                                                           QString::fromUtf8(NombreDe(via)));
        // Built anew for each way, since "&Cerrar" and "&Salir" hide windows that the next run
        // needs.
        Escena e;
        Mostrar(e.menu);
        if (o.carga == Carga::QIM) CargarConClics(e, Formato::QIM);
        if (o.carga == Carga::BMP) CargarConClics(e, Formato::BMP);
        // Loading opens and closes a dialog, so the main window has to become active again before
        // it can receive shortcuts and access keys.
        e.menu.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &e.menu);

        QString visto;
        // Returning false means the modal window is not up yet. Once it is, it is described first
        // and then closed with Escape, so that the command that opened it can return. `visto`
        // stays empty if no such window appears.
        const auto espera = prueba::Espera([&] {
          QWidget* w = QApplication::activeModalWidget();
          if (!w || !w->isVisible()) return false;
          visto = Describir(w);
          QTest::keyClick(w, Qt::Key_Escape);
          return true;
        });
        QMenu* menu = o.menu ? MenuDe(e.menu, QString::fromUtf8(o.menu)) : nullptr;
        // Null for rows without a menu, which is why the menu ways check it before using it.
        QAction* item = ItemDe(menu, QString::fromUtf8(o.item ? o.item : ""));
        switch (via) {
          case Via::Boton: QTest::mouseClick(e.menu.*o.boton, Qt::LeftButton); break;
          case Via::Menu:
            // A found item implies a found menu, so this check also covers the uses of `menu`
            // below.
            QVERIFY2(item, qPrintable(caso));
            // `actionGeometry` gives the rectangle in the coordinates of the menu bar, which are
            // those `mouseClick` expects; the click lands on the middle of the title.
            QTest::mouseClick(e.menu.menuBar(), Qt::LeftButton, {},
                              e.menu.menuBar()->actionGeometry(menu->menuAction()).center());
            QVERIFY2(MenuAbierto() == menu, qPrintable(caso));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            break;
          case Via::Atajo: QTest::keySequence(&e.menu, QKeySequence(QString::fromUtf8(o.atajo))); break;
          case Via::Teclas:
            // Both menus have the access key A: Right moves on to the next.
            QTest::keyClick(&e.menu, Acceso(QString::fromUtf8(o.menu)), Qt::AltModifier);
            // Stops as soon as the wanted menu is open, or if none is. For "&Ayuda", when Alt+A
            // opened "&Archivo", one Right is enough; the limit of 2 keeps a wrong menu from
            // looping forever.
            for (int i = 0; i < 2 && MenuAbierto() && MenuAbierto() != menu; ++i) {
              QTest::keyClick(MenuAbierto(), Qt::Key_Right);
            }
            QVERIFY2(MenuAbierto() == menu, qPrintable(caso));
            QTest::keyClick(menu, Acceso(QString::fromUtf8(o.item)));
            break;
        }
        // No modal window was seen, so the result is which windows are still visible. This is how
        // "&Cerrar" (main window shown, viewer hidden) and "&Salir" (both hidden) are told apart.
        if (visto.isEmpty()) {
          visto = QStringLiteral("no modal window | main window %1 | viewer %2")
                      .arg(e.menu.isVisible() ? "shown" : "hidden",
                           e.menu.FVerimagen->isVisible() ? "shown" : "hidden");
        }
        QVERIFY2(!MenuAbierto(), qPrintable(caso));
        // The case name is added to both sides: it does not affect the result but appears in the
        // failure message.
        QCOMPARE(visto + " (" + caso + ")", o.esperado + " (" + caso + ")");
      }
    }
  }

  // Loads a source, converts it through the save dialog and checks the bytes of the file written,
  // not just that it exists.
  void EachConversionThroughTheSaveDialogWritesItsFile() {
    const Bytes qim = prueba::Muestra(Formato::QIM, 5, 3);
    // The indices of the QIM sample begin at byte 1280 and run to the end of the file, one per
    // pixel: 15 for 5 × 3.
    const Bytes indices(qim.begin() + 1280, qim.end());
    Paleta grises{};
    Bytes paleta_gris;
    for (int i = 0; i < 256; ++i) {
      const auto g = static_cast<std::uint8_t>(i);
      grises[static_cast<std::size_t>(i)] = {g, g, g};
      paleta_gris.insert(paleta_gris.end(), {g, g, g});
    }
    Bytes pic_en_qim;
    // The PIC sample is 512 × 512 whatever size is asked for, so its expected indices are computed
    // here row by row with the sample's own formula.
    for (std::int32_t y = 0; y < 512; ++y) {
      for (std::int32_t x = 0; x < 512; ++x) pic_en_qim.push_back(prueba::IndiceDeMuestra(x, y));
    }
    // Expected as the first 512 bytes of a PIC. The values vary (byte 1 is 3, byte 100 is 300 −
    // 256 = 44), so a shifted or blank header does not match.
    const Bytes plantilla = [] {
      Bytes b(512);
      for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 3);
      return b;
    }();
    // PIC rows are stored turned by 75 columns; grey 126 outside the picture.
    auto es_pic = [&](const Bytes& pic) {
      if (pic.size() != 512 + 512 * 512 || Bytes(pic.begin(), pic.begin() + 512) != plantilla) return false;
      for (std::size_t y = 0; y < 512; ++y) {
        for (std::size_t x = 0; x < 512; ++x) {
          // Inside the 5 × 3 corner the picture's own index is expected, and elsewhere the fill.
          // Column 0 is stored at 75 and column 436 at 511, and column 437 wraps round to 0.
          const std::uint8_t esperado = x < 5 && y < 3 ? indices[y * 5 + x] : 126;
          if (pic[512 + y * 512 + (x + 75) % 512] != esperado) return false;
        }
      }
      return true;
    };
    // A true-colour BMP of 3 x 2 (24 bits, rows bottom first, padded to 4
    // bytes): red, green, blue over blue, blue, red. Its three colours make
    // the palette, sorted by RGB value: blue, green, red.
    const Bytes bmp24 = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,       // file header
                         40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,  // size, 3 x 2, 24 bits
                         0, 0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0,  // bottom row, BGR
                         0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};  // top row
    Paleta azul_verde_rojo{};
    azul_verde_rojo[0] = {0, 0, 255};
    azul_verde_rojo[1] = {0, 255, 0};
    azul_verde_rojo[2] = {255, 0, 0};
    // Indices run from the top row down: red, green, blue is 2, 1, 0, and blue, blue, red is 0, 0,
    // 2. The rest of the palette stays zero and is compared as well.
    const Bytes qim24 = prueba::ArchivoQIM(3, 2, {2, 1, 0, 0, 0, 2}, azul_verde_rojo);
    // `tecleado` is what is typed and `escrito` the name looked for in the folder. They differ in
    // case because the typed name ends up in capitals.
    struct Caso {
      Formato origen;
      QToolButton* TFMenuPPal::*boton;
      const char* tecleado;
      const char* escrito;
      std::function<bool(const Bytes&)> bien;
      Bytes fuente = {};  // the file loaded, when not the format's sample
    };
    // PCX, GIF, BMP and TGA samples hold the same picture, so all four must give a QIM equal byte
    // for byte to the QIM sample.
    const Caso casos[] = {
        {Formato::PCX, &TFMenuPPal::btnsaveqim, "salida.qim", "SALIDA.QIM", [&](const Bytes& b) { return b == qim; }},
        {Formato::GIF, &TFMenuPPal::btnsaveqim, "salida.qim", "SALIDA.QIM", [&](const Bytes& b) { return b == qim; }},
        {Formato::BMP, &TFMenuPPal::btnsaveqim, "salida.qim", "SALIDA.QIM", [&](const Bytes& b) { return b == qim; }},
        {Formato::TGA, &TFMenuPPal::btnsaveqim, "salida.qim", "SALIDA.QIM", [&](const Bytes& b) { return b == qim; }},
        {Formato::BMP, &TFMenuPPal::btnsaveqim, "salida.qim", "SALIDA.QIM", [&](const Bytes& b) { return b == qim24; },
         bmp24},
        {Formato::PIC, &TFMenuPPal::btnsaveqim, "salida.qim", "SALIDA.QIM",
         [&](const Bytes& b) { return b == prueba::ArchivoQIM(512, 512, pic_en_qim, grises); }},
        {Formato::QIM, &TFMenuPPal::btnsavepcx, "salida.pcx", "SALIDA.PCX",
         [&](const Bytes& b) { return EsPCX(b, 5, 3, indices, paleta_gris); }},
        {Formato::QIM, &TFMenuPPal::btnsavepic, "salida.pic", "SALIDA.PIC", es_pic},
        // No extension is added.
        {Formato::QIM, &TFMenuPPal::btnsavepcx, "salida", "SALIDA",
         [&](const Bytes& b) { return EsPCX(b, 5, 3, indices, paleta_gris); }},
    };
    for (const Caso& c : casos) {
      const char* origen = prueba::ExtensionDe(c.origen);
      Escena e;
      Mostrar(e.menu);
      // Has to be in the folder before the conversion to PIC, whose output must start with these
      // bytes. The other conversions do not check it.
      e.carpeta.Escribir("piccabec.era", plantilla);
      if (c.origen == Formato::QIM) {
        // Grey levels that both formulas keep.
        e.carpeta.Escribir("fuente.qim", prueba::ArchivoQIM(5, 3, indices, grises));
        Teclear(e, "fuente.qim");
      } else if (!c.fuente.empty()) {
        e.carpeta.Escribir("color.bmp", c.fuente);
        Teclear(e, "color.bmp");
      } else {
        CargarConClics(e, c.origen);
      }
      // Confirms the load first, so a source that was not read is not taken for a failed
      // conversion.
      QVERIFY2(FormatoCargado[c.origen], origen);

      bool cerrado = false;
      const auto espera = CuandoAparezca<TFGuardar>([&](TFGuardar& d) {
        QTest::keyClicks(d.EArchivo, QString::fromUtf8(c.tecleado));
        QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        // The dialog hides itself when the conversion goes through. If it is still open, Escape
        // closes it so that the click that opened it can return and the check below can report the
        // case.
        cerrado = d.isHidden();
        if (!cerrado) QTest::keyClick(&d, Qt::Key_Escape);
      });
      QTest::mouseClick(e.menu.*c.boton, Qt::LeftButton);
      QVERIFY2(cerrado, origen);
      // Converting to PIC shows exactly one box; the other conversions must show none.
      QVERIFY2(e.entorno.cajas.Mostradas().size() == (c.boton == &TFMenuPPal::btnsavepic ? 1u : 0u), origen);
      const std::string escrito = e.carpeta / c.escrito;
      QVERIFY2(prueba::Existe(escrito), escrito.c_str());
      QVERIFY2(c.bien(prueba::LeerTodo(escrito)), origen);
    }
  }

  // Tries names that cannot be created and checks that the dialog stays open, that one message
  // appears and that the folder is unchanged.
  void ANameThatCannotBeCreatedKeepsTheSaveDialogOpen() {
    struct Caso {
      Formato origen;
      QToolButton* TFMenuPPal::*boton;
      std::function<void(QLineEdit*)> teclear;
      QString en_el_edit;
      std::string mensaje;  // the one box besides the formula's question
    };
    // A row that types nothing leaves the filter's mask as the name, and the mask cannot be
    // created because of its "*". The last row empties the edit with a single Backspace, which
    // works because the mask starts out selected.
    const Caso casos[] = {
        {Formato::QIM, &TFMenuPPal::btnsavepcx, [](QLineEdit*) {}, "*.PCX", "Invalid filename."},
        {Formato::BMP, &TFMenuPPal::btnsaveqim, [](QLineEdit*) {}, "*.QIM", "Invalid filename."},
        // This converter opens its target unchecked and reports it itself.
        {Formato::QIM, &TFMenuPPal::btnsavepic, [](QLineEdit*) {}, "*.PIC", "Can't open file - "},
        {Formato::QIM, &TFMenuPPal::btnsavepcx,
         [](QLineEdit* d) {
           // End drops the selection, so the letters are added after the mask and give
           // "*.PCXSALIDA". Without it they would replace the mask, as happens in the "foto?.pcx"
           // row.
           QTest::keyClick(d, Qt::Key_End);
           QTest::keyClicks(d, "salida");
         },
         "*.PCXSALIDA", "Invalid filename."},
        {Formato::QIM, &TFMenuPPal::btnsavepcx, [](QLineEdit* d) { QTest::keyClicks(d, "foto?.pcx"); }, "FOTO?.PCX",
         "Invalid filename."},
        {Formato::QIM, &TFMenuPPal::btnsavepcx, [](QLineEdit* d) { QTest::keyClick(d, Qt::Key_Backspace); }, "",
         "Invalid filename."},
    };
    for (const Caso& c : casos) {
      Escena e;
      Mostrar(e.menu);
      e.carpeta.Escribir("piccabec.era", Bytes(512, 1));
      CargarConClics(e, c.origen);
      // Taken after the source is written and loaded, so any difference later comes from the
      // attempt to save.
      const auto antes = Nombres(e);
      // Drops the boxes recorded while loading, so that those counted below belong to the save.
      e.entorno.cajas.Olvidar();
      QString texto;
      bool abierto = false;
      const auto espera = CuandoAparezca<TFGuardar>([&](TFGuardar& d) {
        c.teclear(d.EArchivo);
        // Read before the click, to compare what the typing left in the edit and not what the
        // button may do to it.
        texto = d.EArchivo->text();
        QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        // Visibility is noted before Escape closes the dialog; the other way round it would be
        // false in every case.
        abierto = d.isVisible();
        QTest::keyClick(d.EArchivo, Qt::Key_Escape);
      });
      QTest::mouseClick(e.menu.*c.boton, Qt::LeftButton);
      QCOMPARE(texto, c.en_el_edit);
      QVERIFY2(abierto, qPrintable(texto));
      std::vector<std::string> cajas;
      // The formula's question is left out because it is part of a normal conversion to PIC, not a
      // report of the failure.
      for (const auto& caja : e.entorno.cajas.Mostradas()) {
        if (caja.tipo != CajasSinPantalla::Tipo::Pregunta) cajas.push_back(caja.texto);
      }
      // A message ending in a full stop is complete. Otherwise the full path is added, so "Can't
      // open file - " is followed by the folder and "*.PIC". `back` needs a text that is not
      // empty, so each row must give one.
      const std::string esperado =
          c.mensaje.back() == '.' ? c.mensaje : c.mensaje + (e.carpeta / c.en_el_edit.toStdString());
      // Comparing whole lists also fails on a second box or on none.
      QCOMPARE(cajas, std::vector<std::string>{esperado});
      QCOMPARE(Nombres(e), antes);
    }
  }

  // Compares captions, labels and menus with the design letter by letter, including spaces and the
  // "&" of the access keys.
  void TheTextsAreTheDesignedOnes() {
    Escena e;
    // The dialogs are built but not shown: their texts are already set by the constructors, so no
    // watcher is needed here.
    TFArchivos abrir(e.menu);
    TFGuardar guardar(&e.menu, QStringLiteral("Imagen QIM (*.QIM)|*.QIM"));
    Tfinformacion informacion(&e.menu);
    TFacercade acerca(&e.menu);
    QStringList menus;
    for (QAction* titulo : e.menu.menuBar()->actions()) {
      QStringList items;
      for (QAction* a : titulo->menu()->actions()) {
        // A separator becomes "-" and a shortcut follows in brackets, as in "&Abrir (Ctrl+O)". One
        // string per menu thus fixes the items, their order and their shortcuts.
        items << (a->isSeparator() ? QStringLiteral("-") : a->text()) +
                     (a->shortcut().isEmpty() ? QString() : " (" + a->shortcut().toString() + ")");
      }
      menus << titulo->text() + ": " + items.join(QStringLiteral(", "));
    }
    const QStringList memo = acerca.Memo1->toPlainText().split(u'\n');
    const std::pair<QStringList, QStringList> casos[] = {
        {menus,
         {QStringLiteral("&Archivo: &Abrir (Ctrl+O), &Cerrar (Ctrl+C), Guardar como &PCX (Ctrl+G), "
                         "Guardar como &QIM, -, &Salir (Ctrl+X)"),
          QStringLiteral("&Ayuda: &Información de la Imagen..., &Acerca de...")}},
        {{e.menu.windowTitle()}, {QStringLiteral("Menu Principal")}},
        {{abrir.SpeedButton1->text(), abrir.CancelBtn->text(), abrir.Label1->text(), abrir.Label2->text(),
          abrir.Label5->text(), abrir.Label6->text()},
         {QStringLiteral("C&argar Imagen"), QStringLiteral("&Salir"), QStringLiteral("&Nombre de archivo"),
          QStringLiteral("&Carpetas"), QStringLiteral("Mos&trar archivos del tipo:"),
          QStringLiteral("Uni&dad Origen")}},
        {{guardar.windowTitle(), guardar.SpeedButton1->text(), guardar.CancelBtn->text(), guardar.Label1->text(),
          guardar.Label2->text(), guardar.Label6->text()},
         {QStringLiteral("Transformación de la Imagen a formato QIM"), QStringLiteral("&Salvar Imagen"),
          QStringLiteral("&Salir"), QStringLiteral("&Nombre de archivo"), QStringLiteral("&Carpetas"),
          QStringLiteral("Uni&dad Origen")}},
        {{informacion.BitBtn1->text()}, {QStringLiteral("&Aceptar")}},
        {{acerca.windowTitle(), acerca.Label2->text(), acerca.Label4->text(), acerca.Label1->text(),
          acerca.BitBtn1->text()},
         {QStringLiteral("Acerca de..."), QStringLiteral("autores"), QStringLiteral("IMAGIRO 1.0"),
          QStringLiteral("-------------------------------------"), QStringLiteral("&Aceptar")}},
        {{memo.value(1), memo.value(2), memo.value(3), memo.value(4), memo.value(6), memo.value(8)},
         {QStringLiteral("  Esta  aplicacion ha  sido"), QStringLiteral(" creada para la conversion"),
          QStringLiteral(" de  imagenes  al   formato "), QStringLiteral(" grafico    didactico    QIM."),
          QStringLiteral("  Asignatura:"), QStringLiteral("  Profesor:")}},
    };
    for (const auto& [vistos, disenados] : casos) QCOMPARE(vistos, disenados);
    // Eleven lines: the three separators are hyphens; the subject and the
    // teacher are named.
    QCOMPARE(memo.size(), 11);
    // Tests for an empty line first, because with no characters both counts would be 0 and the
    // line would pass as hyphens.
    for (const int i : {0, 5, 10}) {
      QVERIFY(!memo[i].isEmpty() && memo[i].count(u'-') == memo[i].size());
    }
    QVERIFY(!memo[7].trimmed().isEmpty() && !memo[9].trimmed().isEmpty());
  }

 private:
  // Hidden files are listed too, so a leftover whose name starts with a dot is noticed. `QDir`
  // sorts by name by default, so two listings of the same files compare equal.
  static QStringList Nombres(Escena& e) {
    return QDir(QString::fromStdString(e.carpeta.Ruta().string())).entryList(QDir::Files | QDir::Hidden);
  }
};

}  // namespace imagiro

QTEST_MAIN(imagiro::ClicsTest)
#include "ClicsTest.moc"

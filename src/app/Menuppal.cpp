/*
 * Builds the main window and carries its commands to the dialogs. Opening, dropping a file and
 * AbrirFichero lead to CargarRuta, which calls NuevoVisor and enables the save and information
 * commands; VisorCerrado disables them again. The window shares its gauge, the current viewer and,
 * for a moment, the information list with the format modules through the installed Entorno. Those
 * are plain pointers, so they are taken out before the widgets behind them go.
 */
#include "app/Menuppal.hpp"

#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>

#include "app/Acercade.hpp"
#include "app/Archivos.hpp"
#include "app/Guardar.hpp"
#include "app/Infor.hpp"
#include "app/Recursos.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro {

namespace {

// One row of the toolbar table. `boton` refers to the window's own pointer member, so the loop
// that creates the buttons fills the members through it.
struct Boton {
  QToolButton*& boton;
  int izquierda;
  const char* glifo;
  const char* pista;  // null: no hint
  bool habilitado;
  void (TFMenuPPal::*manejador)();
};

// Copies the installed Entorno, changes one field and installs it again, so that the other fields
// survive.
void Designar(Visor* visor) {
  Entorno e = EntornoInstalado();
  e.visor = visor;
  InstalarEntorno(e);
}

void DesignarInfo(ListaInfo* lista) {
  Entorno e = EntornoInstalado();
  e.info = lista;
  InstalarEntorno(e);
}

// The first local file that a drag carries; empty when there is none.
QString FicheroArrastrado(const QMimeData* datos) {
  for (const QUrl& url : datos->urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return {};
}

}  // namespace

// The long time format with its time zone taken out, for the small clock label. "HH:mm:ss t" loses
// the t and then the space at the end, and "h:mm:ss AP (t)" ends as "h:mm:ss AP".
QString FormatoHora(const QLocale& local) {
  QString formato;
  bool citado = false;
  for (const QChar c : local.timeFormat(QLocale::LongFormat)) {
    // Text between quotes is literal, so a t inside it is kept. A doubled quote switches twice and
    // changes nothing.
    if (c == u'\'') citado = !citado;
    if (citado || c != u't') formato += c;
  }
  // A zone written in brackets leaves them empty.
  formato.remove(QStringLiteral("()"));
  return formato.trimmed();
}

TFMenuPPal::TFMenuPPal() {
  setWindowTitle(QStringLiteral("Menu Principal"));

  QMenu* archivo = MenuArchivo = menuBar()->addMenu(QStringLiteral("&Archivo"));
  Abrir1 = archivo->addAction(QStringLiteral("&Abrir"), this, [this] { Abrir1Click(); });
  Abrir1->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
  Cerrar1 = archivo->addAction(QStringLiteral("&Cerrar"), this, [this] { Cerrar1Click(); });
  Cerrar1->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
  Guardar1 = archivo->addAction(QStringLiteral("Guardar como &PCX"), this, [this] { Guardar1Click(); });
  Guardar1->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
  // The save commands start disabled; CargarRuta enables those that suit the loaded format.
  Guardar1->setEnabled(false);
  Guardarcomo1 =
      archivo->addAction(QStringLiteral("Guardar como &QIM"), this, [this] { Guardarcomo1Click(); });
  Guardarcomo1->setEnabled(false);
  archivo->addSeparator();
  Salir1 = archivo->addAction(QStringLiteral("&Salir"), this, [this] { Salir1Click(); });
  Salir1->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
  QMenu* ayuda = MenuAyuda = menuBar()->addMenu(QStringLiteral("&Ayuda"));
  InformacindelaImagen1 = ayuda->addAction(QStringLiteral("&Información de la Imagen..."), this,
                                           [this] { InformacindelaImagen1Click(); });
  Acercade1 = ayuda->addAction(QStringLiteral("&Acerca de..."), this, [this] { Acercade1Click(); });

  auto* cliente = new QWidget(this);
  setCentralWidget(cliente);
  Panel1 = new QFrame(cliente);
  static_cast<QFrame*>(Panel1)->setFrameStyle(QFrame::Panel | QFrame::Raised);
  // No layout manages the panel; the great width lets it span the window however wide that grows.
  Panel1->setGeometry(0, 0, 4096, 31);

  // The buttons are 25 pixels wide and 24 apart, so neighbours share a pixel column. The wider
  // steps, such as 77 to 104, leave a gap between groups.
  const Boton botones[] = {
      {SpeedButton1, 5, "abrir", "Abrir Imagen", true, &TFMenuPPal::Abrir1Click},
      {btnsaveqim, 29, "guardar-qim", "Salvar Imagen a QIM", false, &TFMenuPPal::Guardarcomo1Click},
      {btnsavepcx, 53, "guardar-pcx", nullptr, false, &TFMenuPPal::Guardar1Click},
      {btnsavepic, 77, "guardar-pic", nullptr, false, &TFMenuPPal::salvarapic1Click},
      {SpeedButton3, 104, "abrir-qim", "Abrir imagenes .QIM", true, &TFMenuPPal::SpeedButton3Click},
      {SpeedButton4, 128, "abrir-bmp", "Abrir imagenes .BMP", true, &TFMenuPPal::SpeedButton4Click},
      {SpeedButton5, 152, "abrir-pcx", "Abrir imagenes .PCX", true, &TFMenuPPal::SpeedButton5Click},
      {SpeedButton6, 176, "abrir-gif", "Abrir imagenes .GIF", true, &TFMenuPPal::SpeedButton6Click},
      {SpeedButton2, 200, "abrir-tga", nullptr, true, &TFMenuPPal::SpeedButton2Click},
      {SpeedButton9, 224, "abrir-pic", nullptr, true, &TFMenuPPal::verpic1Click},
      {bhelp, 252, "info", "Información del fichero", false, &TFMenuPPal::InformacindelaImagen1Click},
      {SpeedButton7, 280, "salir", "Salir", true, &TFMenuPPal::Salir1Click},
  };
  for (const Boton& b : botones) {
    b.boton = new QToolButton(Panel1);
    b.boton->setGeometry(b.izquierda, 3, 25, 25);
    b.boton->setAutoRaise(true);
    b.boton->setIcon(Glifo(QString::fromLatin1(b.glifo)));
    b.boton->setIconSize(QSize(20, 20));
    if (b.pista) b.boton->setToolTip(QString::fromUtf8(b.pista));
    b.boton->setEnabled(b.habilitado);
    // Copied, since `b` and the table are gone by the time a click arrives.
    auto manejador = b.manejador;
    connect(b.boton, &QToolButton::clicked, this, [this, manejador] { (this->*manejador)(); });
  }

  porciento = new TGauge(Panel1);
  porciento->setGeometry(316, 5, 234, 21);
  Bevel1 = new QFrame(Panel1);
  Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Bevel1->setGeometry(559, 1, 72, 28);
  const QFont reloj = FuenteConRespaldo(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), 11);
  Label1 = new QLabel(QStringLiteral("Label1"), Panel1);
  Label1->setGeometry(563, 2, 66, 13);
  Label2 = new QLabel(QStringLiteral("Label1"), Panel1);
  Label2->setGeometry(563, 14, 66, 13);
  for (QLabel* l : {Label1, Label2}) {
    l->setFont(reloj);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
  }

  // From here on a load can report its progress, so the gauge has to exist already.
  Entorno e = EntornoInstalado();
  e.indicador = porciento;
  InstalarEntorno(e);

  setAcceptDrops(true);

  Timer1.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1.start();
}

// The installed Entorno outlives the window. The gauge and the viewer are children destroyed after
// this body, so their pointers are cleared first.
TFMenuPPal::~TFMenuPPal() {
  Entorno e = EntornoInstalado();
  e.indicador = nullptr;
  e.visor = nullptr;
  InstalarEntorno(e);
}

// Makes the viewer for the next load and installs it as the one the modules use. The viewer is a
// child of this window, and its closing is reported to VisorCerrado.
void TFMenuPPal::NuevoVisor() {
  auto* nuevo = new TFVerimagen(this);
  nuevo->AlCerrar([this] { VisorCerrado(); });
  AtenderAtajos(nuevo);
  // Deleted from the event loop, not at once, because the old viewer may still be handling an
  // event, such as its own closing.
  if (FVerimagen) FVerimagen->deleteLater();
  FVerimagen = nuevo;
  Designar(nuevo);
}

void TFMenuPPal::AtenderAtajos(QWidget* ventana) {
  for (QMenu* menu : {MenuArchivo, MenuAyuda}) {
    // A menu shortcut such as Ctrl+O works in the windows that hold its action, so the viewer gets
    // the same actions as the main window.
    ventana->addActions(menu->actions());
    // The access key of the menu's title opens it on the main window. Both
    // menus have the same key: each press opens the next of them, as on the
    // main window.
    auto* tecla = new QShortcut(QKeySequence::mnemonic(menu->title()), ventana);
    auto abrir = [this, menu] {
      // The menu bar belongs to the main window, which must be in front before the menu is marked.
      activateWindow();
      menuBar()->setActiveAction(menu->menuAction());
    };
    // While two shortcuts share a key, Qt sends activatedAmbiguously instead of activated, so both
    // signals lead to the same step.
    connect(tecla, &QShortcut::activated, this, abrir);
    connect(tecla, &QShortcut::activatedAmbiguously, this, abrir);
  }
}

void TFMenuPPal::AbrirFichero(const QString& fichero) {
  const QFileInfo info(fichero);
  // The folder becomes the current one, and the open and save dialogs start there the next time.
  QDir::setCurrent(info.absolutePath());
  EjecutarComando([&] { CargarRuta(*this, QFile::encodeName(info.absoluteFilePath()).toStdString()); });
}

void TFMenuPPal::dragEnterEvent(QDragEnterEvent* evento) {
  // A drag that is not accepted here brings no drop, so one without a local file is turned away at
  // once.
  if (!FicheroArrastrado(evento->mimeData()).isEmpty()) evento->acceptProposedAction();
}

void TFMenuPPal::dropEvent(QDropEvent* evento) {
  // Taken out as a string now and copied into the delayed call, because the drag's data does not
  // last until then.
  const QString fichero = FicheroArrastrado(evento->mimeData());
  if (fichero.isEmpty()) return;
  evento->acceptProposedAction();
  // Once the drop has ended: the load may show a box.
  QTimer::singleShot(0, this, [this, fichero] { AbrirFichero(fichero); });
}

// Undoes what CargarRuta enables. Within a load the old viewer closes first and the commands are
// set at the end, so this cannot undo the new state.
void TFMenuPPal::VisorCerrado() {
  bhelp->setEnabled(false);
  Guardar1->setEnabled(false);
  Guardarcomo1->setEnabled(false);
  btnsavepcx->setEnabled(false);
  btnsaveqim->setEnabled(false);
  btnsavepic->setEnabled(false);
}

void TFMenuPPal::AbrirArchivos(const QString& filtro) {
  TFArchivos FArchivos(*this);
  // Replaces the dialog's full list of formats, and with it the mask and the files shown. An empty
  // filter keeps the list, whose first entry is QIM.
  if (!filtro.isEmpty()) FArchivos.FilterComboBox1->PonerFiltro(filtro);
  // Returns when the dialog closes, so the object on the stack outlives a load started from it.
  FArchivos.exec();
}

void TFMenuPPal::Abrir1Click() { AbrirArchivos({}); }
void TFMenuPPal::SpeedButton3Click() { AbrirArchivos(QStringLiteral("Imagen QIM (*.QIM)|*.QIM")); }
void TFMenuPPal::SpeedButton4Click() { AbrirArchivos(QStringLiteral("Imagen BMP (*.BMP)|*.BMP")); }
void TFMenuPPal::SpeedButton5Click() { AbrirArchivos(QStringLiteral("Imagen PCX (*.PCX)|*.PCX")); }
void TFMenuPPal::SpeedButton6Click() { AbrirArchivos(QStringLiteral("Imagen GIF (*.GIF)|*.GIF")); }
void TFMenuPPal::SpeedButton2Click() { AbrirArchivos(QStringLiteral("Imagen TGA (*.TGA)|*.TGA")); }
void TFMenuPPal::verpic1Click() { AbrirArchivos(QStringLiteral("Imagen PIC (*.PIC)|*.PIC")); }

void TFMenuPPal::Cerrar1Click() {
  // There is no viewer before the first load.
  if (FVerimagen) FVerimagen->close();
}

void TFMenuPPal::AbrirGuardar(const QString& filtro, const QString& titulo) {
  TFGuardar FGuardar(this, filtro);
  // An empty title keeps the dialog's own, which speaks of QIM; the PCX and PIC commands bring
  // theirs.
  if (!titulo.isEmpty()) FGuardar.setWindowTitle(titulo);
  FGuardar.exec();
}

void TFMenuPPal::Guardarcomo1Click() { AbrirGuardar(kFiltroQIM, {}); }
void TFMenuPPal::Guardar1Click() {
  AbrirGuardar(kFiltroPCX, QStringLiteral("Paso de imagen QIM a PCX"));
}
void TFMenuPPal::salvarapic1Click() {
  AbrirGuardar(kFiltroPIC, QStringLiteral("Paso de imagen QIM a PIC"));
}

// Lends the window's list to the module of the loaded format, lets it write its lines, and shows
// the window only when the list is complete.
void TFMenuPPal::InformacindelaImagen1Click() {
  EjecutarComando([this] {
    Tfinformacion finformacion(this);
    const auto formato = FormatoCargado.Primero(
        {Formato::BMP, Formato::TGA, Formato::PCX, Formato::QIM, Formato::GIF, Formato::PNG,
         Formato::JPEG});
    // No window appears when none of the listed flags is set; PIC is not among them.
    if (!formato) return;
    const ModuloFormato& modulo = ModuloDe(*formato);
    DesignarInfo(finformacion.info);
    modulo.Info();
    // The list is withdrawn before the window is shown, so nothing can add lines while the user
    // reads.
    DesignarInfo(nullptr);
    // The title is passed with its length, so it needs no closing zero.
    finformacion.setWindowTitle(QString::fromUtf8(modulo.titulo_info.data(),
                                                  static_cast<qsizetype>(modulo.titulo_info.size())));
    finformacion.exec();
  });
  // Covers an exception from Info(), which skips the reset above while the list is destroyed with
  // its window.
  DesignarInfo(nullptr);
}

void TFMenuPPal::Acercade1Click() {
  TFacercade Facercade(this);
  Facercade.exec();
}

void TFMenuPPal::Salir1Click() { close(); }

void TFMenuPPal::Timer1Timer() {
  // Asked for again at each tick, so the clock does not hold on to an earlier locale.
  const QLocale local = QLocale::system();
  Label1->setText(local.toString(QDate::currentDate(), QLocale::ShortFormat));
  Label2->setText(local.toString(QTime::currentTime(), FormatoHora(local)));
}

}  // namespace imagiro

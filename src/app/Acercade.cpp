/*
 * Builds a fixed-size dialog from widgets placed by hand: a background picture, four portraits, a
 * text panel and a button. Moving the pointer over a portrait writes its credit line into Label2,
 * and moving over the background or the bare form clears it. Each picture forwards its mouse moves
 * to a callback that it receives when it is created. Tracking is switched on for the form and the
 * pictures, so moves arrive without a button held down.
 */
#include "app/Acercade.hpp"

#include <QMouseEvent>

#include "app/Recursos.hpp"

namespace imagiro {

// The order is that of the handlers, not of the widget numbers: entry 1 belongs to Image3 and
// entry 2 to Image2.
const char* const kCreditos[4] = {
    "Autor Uno (autor1@example.org)",
    "Autor Dos (autor2@example.org)",
    "Autor Tres (autor3@example.org)",
    "Autor Cuatro (autor4@example.org)",
};

namespace {

const QString kSeparador(30, u'-');

// Sets the three colour groups alike, so the colour doesn't change when the window loses focus or
// the widget is disabled, as Memo1 is.
void Colores(QWidget* w, QPalette::ColorRole papel, const QColor& color) {
  QPalette p = w->palette();
  p.setColor(QPalette::Active, papel, color);
  p.setColor(QPalette::Inactive, papel, color);
  p.setColor(QPalette::Disabled, papel, color);
  w->setPalette(p);
}

// The parent owns the frame and deletes it, so callers may ignore the result.
QFrame* Bisel(QWidget* parent, QRect zona, QFrame::Shadow sombra) {
  auto* bisel = new QFrame(parent);
  bisel->setFrameStyle(QFrame::Panel | sombra);
  bisel->setLineWidth(2);
  bisel->setGeometry(zona);
  return bisel;
}

}  // namespace

// The callback is called without a check on every move, so it must not be empty.
TImagenRaton::TImagenRaton(QWidget* parent, std::function<void()> al_mover)
    : QLabel(parent), al_mover_(std::move(al_mover)) {
  setMouseTracking(true);
}

void TImagenRaton::mouseMoveEvent(QMouseEvent* evento) {
  al_mover_();
  // Accepting the event keeps it from going on to the dialog, whose own handler would clear the
  // credit just shown.
  evento->accept();
}

TFacercade::TFacercade(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Acerca de..."));
  setGeometry(78, 0, 507, 451);
  setFixedSize(507, 451);
  setFont(FuenteConRespaldo(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), 12, true));
  setMouseTracking(true);

  // Created first, so the widgets made after it are stacked above it. Its top 15 pixels fall
  // outside the dialog and aren't seen.
  Image5 = new TImagenRaton(this, [this] { Image5MouseMove(); });
  Image5->setGeometry(66, -15, 358, 439);
  // The size is read after setGeometry, so the drawing is requested at the label's final size.
  Image5->setPixmap(Dibujo(QStringLiteral("fondo-acerca"), Image5->size()));

  Bevel5 = Bisel(this, {40, 64, 417, 33}, QFrame::Raised);
  Label2 = new QLabel(QStringLiteral("autores"), this);
  Label2->setFont(
      FuenteConRespaldo(QStringLiteral("Comic Sans MS"), QStringLiteral("URW Gothic"), 16));
  Colores(Label2, QPalette::WindowText, Qt::black);
  Label2->setGeometry(50, 69, 400, 24);

  // The first member refers to the dialog's own pointer, which lets the loop below assign Image1
  // to Image4.
  struct Retrato {
    TImagenRaton*& imagen;
    QPoint lugar;
    const char* dibujo;
    void (TFacercade::*manejador)();
  };
  const Retrato retratos[] = {
      {Image1, {24, 127}, "retrato1", &TFacercade::Image1MouseMove},
      {Image3, {24, 259}, "retrato2", &TFacercade::Image3MouseMove},
      {Image2, {376, 127}, "retrato3", &TFacercade::Image2MouseMove},
      {Image4, {376, 259}, "retrato4", &TFacercade::Image4MouseMove},
  };
  for (const Retrato& r : retratos) {
    // The frame goes 3 pixels beyond the portrait on each side: 90 + 6 = 96 wide and 115 + 6 = 121
    // high. For the portrait at (24, 127) it starts at (21, 124). It is created first so that the
    // portrait lies on top.
    Bisel(this, QRect(r.lugar - QPoint(3, 3), QSize(96, 121)), QFrame::Sunken);
    // The lambda runs long after this constructor has returned, so it captures a copy of the
    // member pointer and not the local table entry.
    auto manejador = r.manejador;
    r.imagen = new TImagenRaton(this, [this, manejador] { (this->*manejador)(); });
    r.imagen->setGeometry(QRect(r.lugar, QSize(90, 115)));
    r.imagen->setPixmap(Dibujo(QString::fromLatin1(r.dibujo), r.imagen->size()));
  }

  Panel1 = new QFrame(this);
  Panel1->setGeometry(163, 104, 163, 59);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Colores(Panel1, QPalette::Window, QColor(0, 0, 128));
  // A child widget doesn't fill its background by default, so without this the navy colour
  // wouldn't show.
  Panel1->setAutoFillBackground(true);
  Label4 = new QLabel(QStringLiteral("IMAGIRO 1.0"), Panel1);
  Label4->setFont(
      FuenteConRespaldo(QStringLiteral("Copperplate Gothic Bold"), QStringLiteral("C059"), 19, true));
  Colores(Label4, QPalette::WindowText, Qt::yellow);
  Label4->setGeometry(4, 2, 155, 22);
  Label4->setAlignment(Qt::AlignCenter);
  Label1 = new QLabel(QString(37, u'-'), Panel1);
  Label1->setFont(FuenteConRespaldo(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), 8, true));
  Colores(Label1, QPalette::WindowText, QColor(192, 192, 192));
  Label1->setGeometry(4, 24, 155, 10);
  Label1->setAlignment(Qt::AlignCenter);
  Label5 = new QLabel(QStringLiteral("Equipo"), Panel1);
  Label5->setFont(
      FuenteConRespaldo(QStringLiteral("Wide Latin"), QStringLiteral("URW Bookman"), 16, true));
  Colores(Label5, QPalette::WindowText, Qt::red);
  Label5->setGeometry(4, 34, 155, 22);
  Label5->setAlignment(Qt::AlignCenter);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setGeometry(163, 170, 162, 177);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setReadOnly(true);
  // Disabling it as well as making it read-only keeps it from taking the focus or letting text be
  // selected.
  Memo1->setEnabled(false);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setFont(FuenteConRespaldo(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), 11));
  Memo1->document()->setDocumentMargin(2);
  Colores(Memo1, QPalette::Base, QColor(0, 0, 128));
  Colores(Memo1, QPalette::Text, Qt::white);
  // The lines are spaced by hand to look justified. With both scroll bars off, the text has to fit
  // the box at the chosen font.
  Memo1->setPlainText(QStringList{
      kSeparador,
      QStringLiteral("  Esta  aplicacion ha  sido"),
      QStringLiteral(" creada para la conversion"),
      QStringLiteral(" de  imagenes  al   formato "),
      QStringLiteral(" grafico    didactico    QIM."),
      kSeparador,
      QStringLiteral("  Asignatura:"),
      QStringLiteral("  Visión por Computador"),
      QStringLiteral("  Profesor:"),
      QStringLiteral("  Profesor de la asignatura"),
      kSeparador,
  }.join(u'\n'));

  BitBtn1 = new QPushButton(Glifo(QStringLiteral("aceptar")), QStringLiteral("&Aceptar"), this);
  BitBtn1->setGeometry(207, 396, 83, 28);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void TFacercade::mouseMoveEvent(QMouseEvent* evento) {
  FormMouseMove();
  evento->accept();
}

// Nothing here reacts to the pointer leaving a portrait. The credit stays until a move reaches the
// form or the background, which is why both clear it.
void TFacercade::FormMouseMove() { Label2->clear(); }
void TFacercade::Image5MouseMove() { Label2->clear(); }
void TFacercade::Image1MouseMove() { Label2->setText(QString::fromUtf8(kCreditos[0])); }
void TFacercade::Image3MouseMove() { Label2->setText(QString::fromUtf8(kCreditos[1])); }
void TFacercade::Image2MouseMove() { Label2->setText(QString::fromUtf8(kCreditos[2])); }
void TFacercade::Image4MouseMove() { Label2->setText(QString::fromUtf8(kCreditos[3])); }

void TFacercade::BitBtn1Click() { close(); }

}  // namespace imagiro

/*
 * Lays out a start-up dialog with a framed picture and two captions over it, and starts the timer
 * whose timeout closes it while still in the constructor.
 */
#include "app/Ppio.hpp"

#include "app/Recursos.hpp"

namespace imagiro {

namespace {
void Colores(QLabel* etiqueta, const QColor& texto, const QColor& fondo) {
  QPalette p = etiqueta->palette();
  p.setColor(QPalette::WindowText, texto);
  p.setColor(QPalette::Window, fondo);
  etiqueta->setPalette(p);
  // A label leaves its background unpainted by default, so without this the Window colour would
  // not show.
  etiqueta->setAutoFillBackground(true);
}
}  // namespace

TFportada::TFportada(QWidget* parent, int intervalo_ms) : QDialog(parent) {
  setWindowTitle(QStringLiteral("I M A G I R O  1.3"));
  setGeometry(54, 101, 554, 287);

  Bevel1 = new QFrame(this);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(10, 8, 523, 241);
  // Made after the frame and before the captions: later siblings are stacked on top, so the
  // picture covers the frame's inside and the captions stay visible.
  Image1 = new QLabel(this);
  Image1->setGeometry(11, 16, 522, 233);
  Image1->setPixmap(Dibujo(QStringLiteral("portada"), Image1->size()));

  Label1 = new QLabel(QStringLiteral("Curso de Visión por Computador"), this);
  Label1->setFont(FuenteConRespaldo(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), 13));
  Colores(Label1, Qt::black, Qt::white);
  Label1->move(200, 24);
  Label1->adjustSize();

  Label2 = new QLabel(QStringLiteral("IMAGIRO 1.3"), this);
  Label2->setFont(
      FuenteConRespaldo(QStringLiteral("Copperplate Gothic Bold"), QStringLiteral("C059"), 21, true));
  Colores(Label2, Qt::yellow, Qt::black);
  Label2->move(323, 212);
  Label2->adjustSize();

  Timer1.setInterval(intervalo_ms);
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1.start();
}

// Closing the dialog also ends the exec() in which main waits.
void TFportada::Timer1Timer() { close(); }

}  // namespace imagiro

#include "qt/Visual.hpp"

#include <QCloseEvent>
#include <QPainter>

#include "qt/ImagenQt.hpp"

namespace imagiro {

namespace {
constexpr int kMargen = 5;

void FondoNegro(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, Qt::black);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}
}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::PonerImagen(const QImage& imagen) {
  imagen_ = imagen;
  update();
}

void TImage::paintEvent(QPaintEvent* evento) {
  if (imagen_.isNull()) return;
  QPainter p(this);
  const QRect zona = evento->rect() & imagen_.rect();
  // Only the part to paint: the painter would otherwise convert the whole
  // indexed picture to colour first.
  p.drawImage(zona.topLeft(), imagen_.copy(zona));
}

TFVerimagen::TFVerimagen(QWidget* parent)
    : QScrollArea(parent), Imagen(nullptr), lienzo_(new QWidget) {
  // A window of the dialog kind: the window manager keeps it above the
  // program's main window.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Visualización"));
  setFrameShape(QFrame::NoFrame);
  // The scroll bars keep the program's palette: a palette of each viewer's
  // own would make the style cache their pictures anew for every load.
  FondoNegro(viewport());
  FondoNegro(lienzo_);
  Imagen = new TImage(lienzo_);
  Imagen->move(kMargen, kMargen);
  DimensionarImagen(369, 249);
  setWidget(lienzo_);
  move(20, 67);
  resize(435, 300);
}

void TFVerimagen::PonerTitulo(const std::string& titulo) {
  setWindowTitle(QString::fromStdString(titulo));
}

void TFVerimagen::DimensionarImagen(std::int32_t ancho, std::int32_t alto) {
  Imagen->resize(ancho, alto);
  lienzo_->resize(kMargen + ancho, kMargen + alto);
}

void TFVerimagen::CopiarImagen(Bitmap bitmap) {
  Imagen->PonerImagen(QImage());
  fuente_ = std::move(bitmap);
  Imagen->PonerImagen(ImagenQt(std::get<Bitmap>(fuente_)));
}

void TFVerimagen::CopiarImagen(ImagenColor imagen) {
  Imagen->PonerImagen(QImage());
  fuente_ = std::move(imagen);
  Imagen->PonerImagen(ImagenQt(std::get<ImagenColor>(fuente_)));
}

void TFVerimagen::FijarTamano(int ancho, int alto) { resize(ancho, alto); }

void TFVerimagen::Mostrar() {
  show();
  raise();
  activateWindow();
}

void TFVerimagen::closeEvent(QCloseEvent* evento) {
  FormClose();
  evento->accept();
}

void TFVerimagen::FormClose() {
  if (al_cerrar_) al_cerrar_();
}

}  // namespace imagiro

/*
 * Shows messages and questions as modal windows. Each call runs exec(), so the caller waits until
 * the user has answered. The window's parent is whichever window of the program is active at that
 * moment, and the window itself is gone when the call returns.
 */
#include "app/Cajas.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QVBoxLayout>

namespace imagiro {

namespace {

// Null when no window of the program is active; the box then has no parent.
QWidget* Dueno() { return QApplication::activeWindow(); }

void Caja(QMessageBox::Icon icono, const QString& titulo, const QString& texto) {
  QMessageBox caja(icono, titulo, texto, QMessageBox::Ok, Dueno());
  caja.exec();
}

}  // namespace

TFConsola::TFConsola(const QString& linea, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("IMAGIRO"));
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  p.setColor(QPalette::WindowText, QColor(192, 192, 192));
  setPalette(p);
  setAutoFillBackground(true);
  Texto = new QLabel(linea, this);
  Texto->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
  auto* capa = new QVBoxLayout(this);
  capa->addWidget(Texto);
  capa->addStretch();
  resize(360, 120);
}

// Any key, Escape included, ends the exec() in Consola, since the base handler is not called.
void TFConsola::keyPressEvent(QKeyEvent*) { accept(); }

void CajasQt::Informacion(const std::string& texto) {
  Caja(QMessageBox::Information, QStringLiteral("Information"), QString::fromStdString(texto));
}

void CajasQt::Advertencia(const std::string& texto) {
  Caja(QMessageBox::Warning, QStringLiteral("Warning"), QString::fromStdString(texto));
}

bool CajasQt::Pregunta(const std::string& titulo, const std::string& texto) {
  QMessageBox caja(QMessageBox::NoIcon, QString::fromStdString(titulo),
                   QString::fromStdString(texto), QMessageBox::Yes | QMessageBox::No, Dueno());
  // Escape or closing the box counts as No, which gives false.
  return caja.exec() == QMessageBox::Yes;
}

void CajasQt::Consola(const std::string& linea) {
  TFConsola consola(QString::fromStdString(linea), Dueno());
  consola.exec();
}

// Adds the final full stop, so `texto` comes without one.
void CajasQt::ErrorEstandar(const std::string& texto) {
  Caja(QMessageBox::Critical, QStringLiteral("IMAGIRO"), QString::fromStdString(texto) + '.');
}

}  // namespace imagiro

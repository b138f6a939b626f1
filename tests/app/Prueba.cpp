/*
 * Builds the scene that the GUI tests act in and feeds input to it. Escena enters its temporary
 * folder and resets the modules on both ends of its life, and loads pictures by filling in the
 * open dialog. Espera polls from timers, so its action can run inside the event loop of a modal
 * window.
 */
#include "Prueba.hpp"

#include <QDir>
#include <QTest>

#include "app/Archivos.hpp"
#include "formats/Formatos.hpp"

namespace imagiro::prueba {

Escena::Escena() : anterior_(QDir::currentPath()) {
  ReiniciarModulos();
  QDir::setCurrent(QString::fromStdString(carpeta.Ruta().string()));
  menu.NuevoVisor();
}

Escena::~Escena() {
  // The destructor body runs before the members are destroyed, so the process has left `carpeta`
  // by the time the folder object goes.
  QDir::setCurrent(anterior_);
  ReiniciarModulos();
}

std::string Escena::QIM(const std::string& nombre, std::int32_t ancho, std::int32_t alto) {
  Bytes pixeles;
  for (std::int32_t y = 0; y < alto; ++y) {
    for (std::int32_t x = 0; x < ancho; ++x) pixeles.push_back(static_cast<std::uint8_t>(x + y));
  }
  Paleta paleta{};
  for (int i = 0; i < 256; ++i) {
    paleta[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), 0,
                                            static_cast<std::uint8_t>(255 - i)};
  }
  return carpeta.Escribir(nombre, ArchivoQIM(ancho, alto, pixeles, paleta));
}

void Escena::Cargar(const std::string& nombre) {
  TFArchivos dialogo(menu);
  dialogo.DirectoryListBox1->PonerDirectorio(QString::fromStdString(carpeta.Ruta().string()));
  dialogo.EArchivo->setText(QString::fromStdString(nombre));
  dialogo.SpeedButton1Click();
}

void Teclear(QWidget* w, const QString& texto) {
  for (const QChar c : texto) {
    const char16_t u = c.toUpper().unicode();
    // Qt key codes equal the upper-case character in ASCII: 'a' becomes 0x41, Qt::Key_A. 'ñ'
    // travels as text alone.
    const auto tecla = u < 0x80 ? static_cast<Qt::Key>(u) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, w, tecla, QString(c), Qt::NoModifier);
  }
}

namespace {
void Buscar(std::shared_ptr<bool> activa, std::function<bool()> accion, int retardo) {
  QTimer::singleShot(retardo, [activa, accion] {
    // The flag is shared with the timer, so one that fires after its Espera is gone reads false
    // and stops without calling `accion`. Otherwise a failed try is repeated after 5 ms.
    if (*activa && !accion()) Buscar(activa, accion, 5);
  });
}
}  // namespace

Espera::Espera(std::function<bool()> accion) { Buscar(activa_, std::move(accion), 0); }

}  // namespace imagiro::prueba

// What the format modules need of the screen, as interfaces: the viewer
// (FVerimagen), the gauge (porciento), the message boxes and the list of the
// information window (info). The GUI implements them with Qt; SinPantalla.hpp
// has headless ones for the tests and the CLI.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "codecs/Codec.hpp"
#include "imagen/Imagen.hpp"

namespace imagiro {

class Visor {
 public:
  virtual ~Visor() = default;
  virtual void PonerTitulo(const std::string& titulo) = 0;
  // Size of the image control Imagen.
  virtual void DimensionarImagen(std::int32_t ancho, std::int32_t alto) = 0;
  // The picture Imagen shows from now on; the viewer takes it over.
  virtual void CopiarImagen(Bitmap bitmap) = 0;
  virtual void CopiarImagen(ImagenColor imagen) = 0;
  // Size of the window: width first, then height.
  virtual void FijarTamano(int ancho, int alto) = 0;
  // Makes the window visible and brings it to the front.
  virtual void Mostrar() = 0;
};

class Indicador {
 public:
  virtual ~Indicador() = default;
  virtual void PonerVisible(bool visible) = 0;
  virtual void MostrarValor(std::int32_t valor) = 0;
};

class Cajas {
 public:
  virtual ~Cajas() = default;
  // Information box, caption "Information", OK button.
  virtual void Informacion(const std::string& texto) = 0;
  // Warning box (InformarES, "Not enough memory").
  virtual void Advertencia(const std::string& texto) = 0;
  // Yes/No question without icon; true for Yes.
  virtual bool Pregunta(const std::string& titulo, const std::string& texto) = 0;
  // The text console: shows the line and waits for a key.
  virtual void Consola(const std::string& linea) = 0;
  // The standard error box: caption "IMAGIRO", the text and a full stop.
  virtual void ErrorEstandar(const std::string& texto) = 0;
};

class ListaInfo {
 public:
  virtual ~ListaInfo() = default;
  virtual void Limpiar() = 0;
  virtual void Agregar(const std::string& linea) = 0;
};

// The gauge's protocol: values outside 0..100, or equal to the one shown,
// change nothing.
class Porciento {
 public:
  void Visible(bool visible);
  void Progress(std::int32_t valor);
  std::int32_t Valor() const { return valor_; }
  bool EsVisible() const { return visible_; }
  void Reiniciar() { valor_ = 0; visible_ = false; }

 private:
  std::int32_t valor_ = 0;
  bool visible_ = false;
};

struct Entorno {
  Visor* visor = nullptr;
  Indicador* indicador = nullptr;
  Cajas* cajas = nullptr;
  ListaInfo* info = nullptr;
};

// Installs the implementations; a null member keeps one that does nothing.
void InstalarEntorno(const Entorno& entorno);
Entorno EntornoInstalado();

Visor& FVerimagen();
Porciento& porciento();
Cajas& cajas();
ListaInfo& info();

// Viewer set-up: caption from the module's NombreFuente, size of Imagen.
void PrepararVisor(const std::string& nombre_fuente, std::int32_t ancho, std::int32_t alto);
// Viewer completion: the picture into Imagen, gauge 100, AjustarVisor, show.
void CompletarVisor(Bitmap bitmap);
void CompletarVisor(ImagenColor imagen);

// The viewer is the image plus 35 pixels each way, at most 615 × 390.
void AjustarVisor(std::uint16_t alto, std::uint16_t ancho);

// The gauge for a picture of `filas` rows read by a codec: the step computed
// once (an arithmetic error for 0 rows), the gauge set to 0, and then moved
// after each row the codec reports.
codec::Progreso ProgresoEnIndicador(std::int64_t filas);

// A true-colour picture reduced by the colour reducer and written as QIM,
// the gauge set to 0, then moved once per mapped row.
void QIMCuantizadoConIndicador(const std::string& destino, const ImagenColor& imagen);

// Runs a command: a run-time error, a rejected file or a failed allocation
// ends it with its box, and the gauge is hidden. True when it ran to its end.
bool EjecutarComando(const std::function<void()>& comando);

}  // namespace imagiro

/*
 * Routes what the format modules show to the installed viewer, gauge, boxes and list, which are
 * held as plain pointers in one global Entorno. A load calls PrepararVisor, moves the gauge row by
 * row through the callback from ProgresoEnIndicador, and ends in CompletarVisor. EjecutarComando
 * wraps a whole command and turns its exceptions into boxes. Objects that do nothing stand in for
 * any part not installed, so the accessors can dereference without a check.
 */
#include "pipeline/Pantalla.hpp"

#include <cmath>
#include <new>

#include "codecs/QIM.hpp"
#include "imagen/Ruta.hpp"
#include "real48/Real48.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {

namespace {

class VisorNulo final : public Visor {
 public:
  void PonerTitulo(const std::string&) override {}
  void DimensionarImagen(std::int32_t, std::int32_t) override {}
  void CopiarImagen(Bitmap) override {}
  void CopiarImagen(ImagenColor) override {}
  void FijarTamano(int, int) override {}
  void Mostrar() override {}
};

class IndicadorNulo final : public Indicador {
 public:
  void PonerVisible(bool) override {}
  void MostrarValor(std::int32_t) override {}
};

class CajasNulas final : public Cajas {
 public:
  void Informacion(const std::string&) override {}
  void Advertencia(const std::string&) override {}
  // With nobody to ask, the answer is No.
  bool Pregunta(const std::string&, const std::string&) override { return false; }
  void Consola(const std::string&) override {}
  void ErrorEstandar(const std::string&) override {}
};

class ListaNula final : public ListaInfo {
 public:
  void Limpiar() override {}
  void Agregar(const std::string&) override {}
};

VisorNulo g_visor_nulo;
IndicadorNulo g_indicador_nulo;
CajasNulas g_cajas_nulas;
ListaNula g_lista_nula;

Entorno g_entorno{&g_visor_nulo, &g_indicador_nulo, &g_cajas_nulas, &g_lista_nula};
Porciento g_porciento;

}  // namespace

void Porciento::Visible(bool visible) {
  visible_ = visible;
  g_entorno.indicador->PonerVisible(visible);
}

void Porciento::Progress(std::int32_t valor) {
  // The value is remembered here, not in the indicator, so a repeated value never reaches
  // MostrarValor.
  if (valor < 0 || valor > 100 || valor == valor_) return;
  valor_ = valor;
  g_entorno.indicador->MostrarValor(valor);
}

// The pointers are not owned: each object must stay alive until another environment is installed.
// A null member selects the idle object, not the one installed before.
void InstalarEntorno(const Entorno& e) {
  g_entorno.visor = e.visor ? e.visor : &g_visor_nulo;
  g_entorno.indicador = e.indicador ? e.indicador : &g_indicador_nulo;
  g_entorno.cajas = e.cajas ? e.cajas : &g_cajas_nulas;
  g_entorno.info = e.info ? e.info : &g_lista_nula;
}

Entorno EntornoInstalado() { return g_entorno; }

Visor& FVerimagen() { return *g_entorno.visor; }
Porciento& porciento() { return g_porciento; }
Cajas& cajas() { return *g_entorno.cajas; }
ListaInfo& info() { return *g_entorno.info; }

void PrepararVisor(const std::string& nombre_fuente, std::int32_t ancho, std::int32_t alto) {
  FVerimagen().PonerTitulo(MayusculasAscii(nombre_fuente));
  FVerimagen().DimensionarImagen(ancho, alto);
}

namespace {
template <typename Imagen>
void Completar(Imagen imagen) {
  // The size is read before the picture is moved into the viewer.
  const auto alto = static_cast<std::uint16_t>(imagen.Alto());
  const auto ancho = static_cast<std::uint16_t>(imagen.Ancho());
  FVerimagen().CopiarImagen(std::move(imagen));
  porciento().Progress(100);
  AjustarVisor(alto, ancho);
  FVerimagen().Mostrar();
}
}  // namespace

void CompletarVisor(Bitmap bitmap) { Completar(std::move(bitmap)); }
void CompletarVisor(ImagenColor imagen) { Completar(std::move(imagen)); }

// Takes the height first, while FijarTamano takes the width first. An image of 200 × 400 gives a
// window of 235 × 390.
void AjustarVisor(std::uint16_t alto, std::uint16_t ancho) {
  const int w = ancho <= 580 ? ancho + 35 : 615;
  const int h = alto <= 355 ? alto + 35 : 390;
  FVerimagen().FijarTamano(w, h);
}

// EAbandono derives from ErrorImagiro, so its handler must come first; otherwise a second, empty
// box would follow the message already shown. Exceptions of other types pass on to the caller.
bool EjecutarComando(const std::function<void()>& comando) {
  try {
    comando();
    return true;
  } catch (const EAbandono&) {
  } catch (const ErrorImagiro& e) {
    cajas().ErrorEstandar(e.what());
  } catch (const std::bad_alloc&) {
    cajas().Advertencia("Not enough memory");
  }
  // Reached only after a caught exception; a command that succeeds leaves the gauge as it set it.
  porciento().Visible(false);
  return false;
}

namespace {

// The gauge after each row: Round(n × paso) of the 6-byte product. Away
// from a half, the double product (within 1e-10 of it) rounds the same way;
// near one, the 6-byte product decides. The value only grows with n, so the
// rows whose product stays short of the next half give the value last shown,
// which the gauge would ignore: they return at once.
class AvanceIndicador {
 public:
  explicit AvanceIndicador(Real48 paso) : paso_(paso), doble_(paso.Valor()) {}

  void operator()(std::int32_t n) const {
    const double x = n * doble_;
    // The shortcut holds only while the rows advance; a row number that repeats or goes back is
    // computed afresh.
    if (n > ultima_ && x < siguiente_) return;
    // A product of 12.3 is rounded directly to 12, but 12.5 lies within 1e-6 of a half and goes to
    // ValorProgreso.
    const std::int32_t v = x >= 0 && x <= 100 && std::abs(x - std::floor(x) - 0.5) > 1e-6
                               ? static_cast<std::int32_t>(std::lround(x))
                               : ValorProgreso(paso_, n);
    porciento().Progress(v);
    ultima_ = n;
    // After the value 12, rows are skipped while their product is below 12.499999. A value outside
    // 0..100 sets -1, which turns the shortcut off for products from 0 up.
    siguiente_ = v >= 0 && v <= 100 ? v + 0.5 - 1e-6 : -1;
  }

 private:
  Real48 paso_;
  double doble_;
  mutable std::int32_t ultima_ = 0;
  mutable double siguiente_ = -1;  // the product below which the value stays
};

}  // namespace

codec::Progreso ProgresoEnIndicador(std::int64_t filas) {
  // Computed before the gauge is touched, so the error for 0 rows leaves the gauge as it was.
  const Real48 paso = PasoProgreso(filas);
  porciento().Progress(0);
  return AvanceIndicador(paso);
}

// A picture without rows gets an empty callback, since ProgresoEnIndicador would raise the
// arithmetic error for it.
void QIMCuantizadoConIndicador(const std::string& destino, const ImagenColor& imagen) {
  codec::qim::EscribirCuantizada(destino, imagen,
                                 imagen.Alto() == 0 ? codec::Progreso{} : ProgresoEnIndicador(imagen.Alto()));
}

}  // namespace imagiro

// Headless viewer, gauge, boxes and information list: they record what the
// modules asked of them. The tests read the records; the CLI prints the
// boxes to standard error.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "pipeline/Pantalla.hpp"

namespace imagiro {

class VisorSinPantalla final : public Visor {
 public:
  void PonerTitulo(const std::string& titulo) override { titulo_ = titulo; }
  void DimensionarImagen(std::int32_t ancho, std::int32_t alto) override {
    ancho_imagen_ = ancho;
    alto_imagen_ = alto;
  }
  void CopiarImagen(Bitmap bitmap) override { imagen_ = std::move(bitmap); }
  void CopiarImagen(ImagenColor imagen) override { imagen_ = std::move(imagen); }
  void FijarTamano(int ancho, int alto) override {
    ancho_ = ancho;
    alto_ = alto;
  }
  void Mostrar() override { visible_ = true; }

  const std::string& Titulo() const { return titulo_; }
  std::int32_t AnchoImagen() const { return ancho_imagen_; }
  std::int32_t AltoImagen() const { return alto_imagen_; }
  int Ancho() const { return ancho_; }
  int Alto() const { return alto_; }
  bool Visible() const { return visible_; }
  // The picture shown, or null when it is of the other kind or none.
  const Bitmap* Indexada() const { return std::get_if<Bitmap>(&imagen_); }
  const ImagenColor* Color() const { return std::get_if<ImagenColor>(&imagen_); }
  std::variant<std::monostate, Bitmap, ImagenColor>& Imagen() { return imagen_; }

 private:
  std::string titulo_ = "Visualización";
  std::int32_t ancho_imagen_ = 369;
  std::int32_t alto_imagen_ = 249;
  int ancho_ = 435;
  int alto_ = 300;
  bool visible_ = false;
  std::variant<std::monostate, Bitmap, ImagenColor> imagen_;
};

class IndicadorSinPantalla final : public Indicador {
 public:
  void PonerVisible(bool visible) override { visible_ = visible; }
  void MostrarValor(std::int32_t valor) override { valores_.push_back(valor); }

  bool Visible() const { return visible_; }
  const std::vector<std::int32_t>& Valores() const { return valores_; }
  void Olvidar() { valores_.clear(); }

 private:
  bool visible_ = false;
  std::vector<std::int32_t> valores_;
};

class CajasSinPantalla final : public Cajas {
 public:
  enum class Tipo { Informacion, Advertencia, Pregunta, Consola, Error };
  struct Caja {
    Tipo tipo;
    std::string titulo;
    std::string texto;
  };

  void Informacion(const std::string& texto) override { Anotar({Tipo::Informacion, "Information", texto}); }
  void Advertencia(const std::string& texto) override { Anotar({Tipo::Advertencia, "IMAGIRO", texto}); }
  bool Pregunta(const std::string& titulo, const std::string& texto) override {
    Anotar({Tipo::Pregunta, titulo, texto});
    return respuesta_;
  }
  void Consola(const std::string& linea) override { Anotar({Tipo::Consola, "", linea}); }
  void ErrorEstandar(const std::string& texto) override {
    Anotar({Tipo::Error, "IMAGIRO", texto + "."});
  }

  // The answer to every question (Yes when true).
  void Responder(bool si) { respuesta_ = si; }
  // Called with every box as it is shown.
  void AlMostrar(std::function<void(const Caja&)> f) { al_mostrar_ = std::move(f); }

  const std::vector<Caja>& Mostradas() const { return mostradas_; }
  void Olvidar() { mostradas_.clear(); }

 private:
  void Anotar(Caja c) {
    if (al_mostrar_) al_mostrar_(c);
    mostradas_.push_back(std::move(c));
  }

  bool respuesta_ = false;
  std::function<void(const Caja&)> al_mostrar_;
  std::vector<Caja> mostradas_;
};

class ListaInfoSinPantalla final : public ListaInfo {
 public:
  void Limpiar() override { lineas_.clear(); }
  void Agregar(const std::string& linea) override { lineas_.push_back(linea); }
  const std::vector<std::string>& Lineas() const { return lineas_; }

 private:
  std::vector<std::string> lineas_;
};

// All four, installed for as long as the object lives; the shared state and
// the gauge start as at program start-up.
class EntornoSinPantalla {
 public:
  EntornoSinPantalla();
  ~EntornoSinPantalla();
  EntornoSinPantalla(const EntornoSinPantalla&) = delete;
  EntornoSinPantalla& operator=(const EntornoSinPantalla&) = delete;

  // A fresh viewer, as the load dispatch makes one for every load.
  VisorSinPantalla& NuevoVisor();

  VisorSinPantalla& visor() { return *visor_; }
  IndicadorSinPantalla indicador;
  CajasSinPantalla cajas;
  ListaInfoSinPantalla info;

 private:
  std::unique_ptr<VisorSinPantalla> visor_;
  Entorno anterior_;
};

}  // namespace imagiro

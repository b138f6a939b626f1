// The run time's untyped file of bytes.
//
// Every operation is either checked (a failure throws EInOutError at once) or
// unchecked (the error code stays pending until IOResult() takes it, or until
// the next checked operation raises it). An operation on a file that is not
// open fails with code 103. Reads and writes go through a large buffer.
//
// Crear writes to an unnamed file beside the target (a hidden named one where
// the system cannot link unnamed files); Cerrar after a complete write puts it
// in place of the target: with the replaced file's owner, group, mode bits
// and extended attributes, its data on the disk, then under the target's name
// in one step, the folder synced after. A target the user may not write is
// refused with code 5 and left as it is. A file abandoned before Cerrar (the
// Archivo destroyed, Descartar, or a new Crear), or a Cerrar that fails,
// leaves the target untouched and nothing beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace imagiro {

enum class Comprobacion { Automatica, Desactivada };

namespace codigo_es {
inline constexpr int kArchivoNoEncontrado = 2;
inline constexpr int kNombreNoValido = 3;
inline constexpr int kDemasiadosArchivos = 4;
inline constexpr int kAccesoDenegado = 5;
inline constexpr int kLecturaTrasFin = 100;
inline constexpr int kDiscoLleno = 101;
inline constexpr int kNoAbierto = 103;
inline constexpr int kNoAbiertoParaEntrada = 104;
inline constexpr int kNoAbiertoParaSalida = 105;
inline constexpr int kFalloEscritura = 29;
inline constexpr int kFalloLectura = 30;
}  // namespace codigo_es

// The pending I/O result: the code of the last unchecked failure, or 0.
// Asking clears it.
int IOResult();

// What tells one file from another: the same device, inode, size and time of
// last change mean the same contents, as far as a reader can tell.
struct IdentidadArchivo {
  std::uint64_t dispositivo = 0;
  std::uint64_t inodo = 0;
  std::uint64_t tamano = 0;
  std::int64_t modificado_ns = 0;
  friend bool operator==(const IdentidadArchivo&, const IdentidadArchivo&) = default;
};

class Archivo {
 public:
  Archivo() = default;
  ~Archivo();
  Archivo(const Archivo&) = delete;
  Archivo& operator=(const Archivo&) = delete;

  void Asignar(std::string nombre);
  const std::string& Nombre() const { return nombre_; }

  // Opens the assigned file for reading. When the name as given does not
  // exist, the entry of its folder that matches it without regard to case is
  // opened instead.
  void Abrir(Comprobacion c = Comprobacion::Automatica);
  // Opens for reading a descriptor the caller keeps: the file reads it from
  // its start, through a duplicate of its own.
  void AbrirDescriptor(int descriptor, Comprobacion c = Comprobacion::Automatica);
  // Starts writing the assigned file anew (see above).
  void Crear(Comprobacion c = Comprobacion::Automatica);

  // Reads exactly n bytes; fewer is error 100.
  void LeerBloque(void* destino, std::size_t n, Comprobacion c = Comprobacion::Automatica);
  // Reads up to n bytes and returns how many were read; the end of the file
  // is not an error.
  std::size_t LeerHasta(void* destino, std::size_t n, Comprobacion c = Comprobacion::Automatica);
  // Reads `filas` runs of `largo` bytes that follow one another in the file,
  // run k to primera + k × salto (salto < 0 for rows stored last first);
  // fewer bytes is error 100. The rows of a large read are copied from the
  // buffer into place past the caches, for a picture written once.
  void LeerFilas(std::uint8_t* primera, std::ptrdiff_t salto, std::size_t largo, std::size_t filas,
                 Comprobacion c = Comprobacion::Automatica);
  // Reads `filas` runs of `largo` bytes that follow one another from
  // `posicion` of a file open for reading, run k straight to primera + k ×
  // salto, through neither its buffer nor its position: several threads may
  // read at once. Fewer bytes is error 100; a failure throws at once.
  void LeerFilasEn(std::uint64_t posicion, std::uint8_t* primera, std::ptrdiff_t salto, std::size_t largo,
                   std::size_t filas) const;
  void EscribirBloque(const void* origen, std::size_t n, Comprobacion c = Comprobacion::Automatica);
  void Posicionar(std::uint64_t posicion, Comprobacion c = Comprobacion::Automatica);
  std::uint64_t Posicion(Comprobacion c = Comprobacion::Automatica);
  std::uint64_t Tamano(Comprobacion c = Comprobacion::Automatica);
  bool FinDeArchivo(Comprobacion c = Comprobacion::Automatica);
  // For a file being written: flushes it and puts it in place of the target.
  void Cerrar(Comprobacion c = Comprobacion::Automatica);
  // Closes without keeping anything written since Crear.
  void Descartar();

  bool Abierto() const { return modo_ != Modo::Cerrado; }
  // The identity of the open file; all zero when none is open.
  IdentidadArchivo Identidad() const;

 private:
  enum class Modo { Cerrado, Lectura, Escritura };

  bool Preparado(Modo modo);
  void Empezar(Modo modo);
  // 0, or the error code; on success fd_ is the temporary file.
  int AbrirTemporal();
  std::size_t LeerFilasDirectas(std::uint8_t* primera, std::ptrdiff_t salto, std::size_t largo,
                                std::size_t filas);
  bool VaciarBuffer();
  // Puts the written file in place of the target and closes it; false with
  // errno set when it could not, the target being then untouched.
  bool Confirmar();
  void CerrarDescriptor();
  void Fallo(int codigo);
  static void Verificar(Comprobacion c);

  std::string nombre_;
  std::string temporal_;  // the hidden name of the file being written, once it has one
  int fd_ = -1;
  Modo modo_ = Modo::Cerrado;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint64_t inicio_ = 0;  // file offset of buffer_[0]
  std::size_t usados_ = 0;    // valid bytes in buffer_
  std::size_t indice_ = 0;    // next byte to read (reading only)
};

namespace prueba {
// Makes the nth write to the system from now on fail with "disk full"
// (n = 1 is the next one); 0 turns it off. For fault-injection tests.
void FallarEscritura(long n);
// Make the next fsync, or the next close, of a file being written fail with
// the errno value `e` (ENOSPC, EIO...); 0 turns it off. Per thread, as the
// pending result is.
void FallarSincronizacion(int e);
void FallarCierre(int e);
}  // namespace prueba

}  // namespace imagiro

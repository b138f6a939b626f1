#include "runtime/Archivo.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "runtime/Errores.hpp"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace imagiro {

namespace {

constexpr std::size_t kTamBuffer = 256 * 1024;

thread_local int g_pendiente = 0;
thread_local long g_fallar_escritura = 0;

int CodigoDeErrno(int e, int por_defecto) {
  switch (e) {
    case ENOENT: return codigo_es::kArchivoNoEncontrado;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: return codigo_es::kNombreNoValido;
    case EMFILE:
    case ENFILE: return codigo_es::kDemasiadosArchivos;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return codigo_es::kAccesoDenegado;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return codigo_es::kDiscoLleno;
    default: return por_defecto;
  }
}

std::string Carpeta(const std::string& ruta) {
  const auto barra = ruta.rfind('/');
  if (barra == std::string::npos) return ".";
  if (barra == 0) return "/";
  return ruta.substr(0, barra);
}

// The name to open: the path itself when it exists, else the entry of its
// folder whose name matches without regard to case (the first in byte order).
std::string ResolverMayusculas(const std::string& ruta) {
  struct stat st;
  if (ruta.empty() || ::stat(ruta.c_str(), &st) == 0 || errno != ENOENT) return ruta;
  const auto barra = ruta.rfind('/');
  const std::string hoja = barra == std::string::npos ? ruta : ruta.substr(barra + 1);
  if (hoja.empty()) return ruta;
  DIR* dir = ::opendir(Carpeta(ruta).c_str());
  if (dir == nullptr) return ruta;
  std::string mejor;
  while (const dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, hoja.c_str()) == 0 && (mejor.empty() || mejor > e->d_name)) {
      mejor = e->d_name;
    }
  }
  ::closedir(dir);
  if (mejor.empty()) return ruta;
  return barra == std::string::npos ? mejor : ruta.substr(0, barra + 1) + mejor;
}

// pread/pwrite that go on after partial transfers and interruptions.
// They return the bytes moved, or -1 with errno set.
long long LeerEn(int fd, void* destino, std::size_t n, std::uint64_t desde) {
  auto* p = static_cast<std::uint8_t*>(destino);
  std::size_t hecho = 0;
  while (hecho < n) {
    const ssize_t r = ::pread(fd, p + hecho, n - hecho, static_cast<off_t>(desde + hecho));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    hecho += static_cast<std::size_t>(r);
  }
  return static_cast<long long>(hecho);
}

bool EscribirEn(int fd, const void* origen, std::size_t n, std::uint64_t desde) {
  if (g_fallar_escritura > 0 && --g_fallar_escritura == 0) {
    errno = ENOSPC;
    return false;
  }
  const auto* p = static_cast<const std::uint8_t*>(origen);
  std::size_t hecho = 0;
  while (hecho < n) {
    const ssize_t r = ::pwrite(fd, p + hecho, n - hecho, static_cast<off_t>(desde + hecho));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) {
      errno = ENOSPC;
      return false;
    }
    hecho += static_cast<std::size_t>(r);
  }
  return true;
}

// A copy whose stores go past the caches: a large picture is written once
// and looked at later, so its lines need not be fetched before they are
// overwritten. TerminarCopias orders them before what follows.
void CopiarFuera(std::uint8_t* destino, const std::uint8_t* origen, std::size_t n) {
#ifdef __SSE2__
  const std::size_t delante = std::min(n, (16 - reinterpret_cast<std::uintptr_t>(destino) % 16) % 16);
  std::memcpy(destino, origen, delante);
  std::size_t i = delante;
  for (; i + 16 <= n; i += 16) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(destino + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(origen + i)));
  }
  std::memcpy(destino + i, origen + i, n - i);
#else
  std::memcpy(destino, origen, n);
#endif
}

void TerminarCopias() {
#ifdef __SSE2__
  _mm_sfence();
#endif
}

}  // namespace

int IOResult() {
  const int r = g_pendiente;
  g_pendiente = 0;
  return r;
}

namespace prueba {
void FallarEscritura(long n) { g_fallar_escritura = n; }
}  // namespace prueba

Archivo::~Archivo() { Descartar(); }

void Archivo::Asignar(std::string nombre) { nombre_ = std::move(nombre); }

void Archivo::Fallo(int codigo) { g_pendiente = codigo; }

void Archivo::Verificar(Comprobacion c) {
  if (c == Comprobacion::Automatica && g_pendiente != 0) throw EInOutError(IOResult());
}

bool Archivo::Preparado(Modo modo) {
  if (modo_ == Modo::Cerrado) {
    Fallo(codigo_es::kNoAbierto);
    return false;
  }
  if (modo != modo_) {
    Fallo(modo == Modo::Lectura ? codigo_es::kNoAbiertoParaEntrada
                                : codigo_es::kNoAbiertoParaSalida);
    return false;
  }
  return true;
}

void Archivo::CerrarDescriptor() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  modo_ = Modo::Cerrado;
  inicio_ = 0;
  usados_ = 0;
  indice_ = 0;
}

IdentidadArchivo Archivo::Identidad() const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) return {};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

void Archivo::Descartar() {
  CerrarDescriptor();
  if (!temporal_.empty()) ::unlink(temporal_.c_str());
  temporal_.clear();
}

void Archivo::Abrir(Comprobacion c) {
  Descartar();
  const std::string ruta = ResolverMayusculas(nombre_);
  const int fd = ruta.empty() ? (errno = ENOENT, -1) : ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    Fallo(codigo_es::kAccesoDenegado);
  } else if (fd < 0) {
    Fallo(CodigoDeErrno(errno, codigo_es::kAccesoDenegado));
  } else {
    fd_ = fd;
    modo_ = Modo::Lectura;
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kTamBuffer);
  }
  Verificar(c);
}

void Archivo::Crear(Comprobacion c) {
  Descartar();
  struct stat st;
  if (nombre_.empty()) {
    Fallo(codigo_es::kArchivoNoEncontrado);
  } else if (::stat(nombre_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    Fallo(codigo_es::kAccesoDenegado);
  } else {
    const std::string carpeta = Carpeta(nombre_);
    int fd = ::open(carpeta.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
      // No unnamed files here: a hidden named one, renamed at the end.
      for (int intento = 0; fd < 0 && intento < 100; ++intento) {
        temporal_ = nombre_ + ".~" + std::to_string(::getpid()) + "-" + std::to_string(intento);
        fd = ::open(temporal_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
      }
      if (fd < 0) temporal_.clear();
    }
    if (fd < 0) {
      Fallo(CodigoDeErrno(errno, codigo_es::kAccesoDenegado));
    } else {
      fd_ = fd;
      modo_ = Modo::Escritura;
      if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kTamBuffer);
    }
  }
  Verificar(c);
}

std::size_t Archivo::LeerHasta(void* destino, std::size_t n, Comprobacion c) {
  std::size_t hecho = 0;
  if (Preparado(Modo::Lectura)) {
    auto* p = static_cast<std::uint8_t*>(destino);
    const std::size_t del_buffer = std::min(n, usados_ - indice_);
    if (del_buffer > 0) std::memcpy(p, buffer_.get() + indice_, del_buffer);
    indice_ += del_buffer;
    hecho = del_buffer;
    const std::size_t resto = n - hecho;
    if (resto > 0) {
      const std::uint64_t pos = inicio_ + indice_;
      // Large requests go straight to the destination; small ones refill.
      long long r = resto >= kTamBuffer ? LeerEn(fd_, p + hecho, resto, pos)
                                        : LeerEn(fd_, buffer_.get(), kTamBuffer, pos);
      if (r < 0) {
        Fallo(CodigoDeErrno(errno, codigo_es::kFalloLectura));
      } else if (resto >= kTamBuffer) {
        hecho += static_cast<std::size_t>(r);
        inicio_ = pos + static_cast<std::uint64_t>(r);
        usados_ = indice_ = 0;
      } else {
        inicio_ = pos;
        usados_ = static_cast<std::size_t>(r);
        indice_ = std::min(resto, usados_);
        std::memcpy(p + hecho, buffer_.get(), indice_);
        hecho += indice_;
      }
    }
  }
  Verificar(c);
  return hecho;
}

void Archivo::LeerBloque(void* destino, std::size_t n, Comprobacion c) {
  const int antes = IOResult();
  const std::size_t hecho = LeerHasta(destino, n, Comprobacion::Desactivada);
  if (g_pendiente == 0) g_pendiente = hecho < n ? codigo_es::kLecturaTrasFin : antes;
  Verificar(c);
}

void Archivo::LeerFilas(std::uint8_t* primera, std::ptrdiff_t salto, std::size_t largo, std::size_t filas,
                        Comprobacion c) {
  if (salto == static_cast<std::ptrdiff_t>(largo)) return LeerBloque(primera, largo * filas, c);
  const int antes = IOResult();
  const auto fila = [&](std::size_t k) { return primera + salto * static_cast<std::ptrdiff_t>(k); };
  std::size_t k = 0;
  if (Preparado(Modo::Lectura)) {
    // A small read, and the rows the buffer holds whole, go through the
    // buffer; the rest of a large one straight into place.
    const bool directa = largo * filas >= kTamBuffer;
    bool corta = false;
    for (; k < filas && (!directa || usados_ - indice_ >= largo); ++k) {
      corta = LeerHasta(fila(k), largo, Comprobacion::Desactivada) < largo;
      if (corta) break;
    }
    if (!corta && k < filas) k += LeerFilasDirectas(fila(k), salto, largo, filas - k);
    if (g_pendiente == 0 && k < filas) g_pendiente = codigo_es::kLecturaTrasFin;
  }
  if (g_pendiente == 0) g_pendiente = antes;
  Verificar(c);
}

// Rows through the buffer, a buffer load at a time, each copied to its place
// past the caches; rows longer than the buffer straight into place. Returns
// the rows read whole.
std::size_t Archivo::LeerFilasDirectas(std::uint8_t* primera, std::ptrdiff_t salto, std::size_t largo,
                                       std::size_t filas) {
  std::uint64_t pos = inicio_ + indice_;
  usados_ = indice_ = 0;
  inicio_ = pos;
  const std::size_t por_carga = kTamBuffer / largo;
  std::size_t hechas = 0;
  while (hechas < filas) {
    std::uint8_t* fila = primera + salto * static_cast<std::ptrdiff_t>(hechas);
    const std::size_t n = por_carga == 0 ? largo : std::min(por_carga, filas - hechas) * largo;
    const long long r = LeerEn(fd_, por_carga == 0 ? fila : buffer_.get(), n, pos);
    if (r < 0) Fallo(CodigoDeErrno(errno, codigo_es::kFalloLectura));
    if (r <= 0) break;
    const std::size_t enteras = static_cast<std::size_t>(r) / largo;
    for (std::size_t i = 0; por_carga != 0 && i < enteras; ++i) {
      CopiarFuera(fila + salto * static_cast<std::ptrdiff_t>(i), buffer_.get() + i * largo, largo);
    }
    hechas += enteras;
    pos += static_cast<std::uint64_t>(r);
    if (static_cast<std::size_t>(r) < n) break;
  }
  TerminarCopias();
  inicio_ = pos;
  return hechas;
}

bool Archivo::VaciarBuffer() {
  if (usados_ == 0) return true;
  if (!EscribirEn(fd_, buffer_.get(), usados_, inicio_)) {
    Fallo(CodigoDeErrno(errno, codigo_es::kFalloEscritura));
    return false;
  }
  inicio_ += usados_;
  usados_ = 0;
  return true;
}

void Archivo::EscribirBloque(const void* origen, std::size_t n, Comprobacion c) {
  if (Preparado(Modo::Escritura)) {
    if (usados_ + n <= kTamBuffer) {
      // An empty row of a picture of width 0 comes with a null pointer,
      // which memcpy must not be given even for no bytes.
      if (n > 0) std::memcpy(buffer_.get() + usados_, origen, n);
      usados_ += n;
    } else if (VaciarBuffer()) {
      if (n >= kTamBuffer) {
        if (EscribirEn(fd_, origen, n, inicio_)) {
          inicio_ += n;
        } else {
          Fallo(CodigoDeErrno(errno, codigo_es::kFalloEscritura));
        }
      } else {
        std::memcpy(buffer_.get(), origen, n);
        usados_ = n;
      }
    }
  }
  Verificar(c);
}

void Archivo::Posicionar(std::uint64_t posicion, Comprobacion c) {
  if (modo_ == Modo::Lectura) {
    if (posicion >= inicio_ && posicion <= inicio_ + usados_) {
      indice_ = static_cast<std::size_t>(posicion - inicio_);
    } else {
      inicio_ = posicion;
      usados_ = indice_ = 0;
    }
  } else if (modo_ == Modo::Escritura) {
    if (VaciarBuffer()) inicio_ = posicion;
  } else {
    Fallo(codigo_es::kNoAbierto);
  }
  Verificar(c);
}

std::uint64_t Archivo::Posicion(Comprobacion c) {
  std::uint64_t r = 0;
  if (modo_ == Modo::Cerrado) {
    Fallo(codigo_es::kNoAbierto);
  } else {
    r = inicio_ + (modo_ == Modo::Lectura ? indice_ : usados_);
  }
  Verificar(c);
  return r;
}

std::uint64_t Archivo::Tamano(Comprobacion c) {
  std::uint64_t r = 0;
  struct stat st;
  if (modo_ == Modo::Cerrado) {
    Fallo(codigo_es::kNoAbierto);
  } else if (::fstat(fd_, &st) != 0) {
    Fallo(codigo_es::kFalloLectura);
  } else {
    r = static_cast<std::uint64_t>(st.st_size);
    if (modo_ == Modo::Escritura) r = std::max(r, inicio_ + usados_);
  }
  Verificar(c);
  return r;
}

bool Archivo::FinDeArchivo(Comprobacion c) {
  if (modo_ == Modo::Cerrado) {
    Fallo(codigo_es::kNoAbierto);
    Verificar(c);
    return true;
  }
  const std::uint64_t pos = Posicion(c);
  return pos >= Tamano(c);
}

bool Archivo::Confirmar() {
  if (!temporal_.empty()) {
    if (::rename(temporal_.c_str(), nombre_.c_str()) != 0) return false;
    temporal_.clear();
    return true;
  }
  char enlace[64];
  std::snprintf(enlace, sizeof enlace, "/proc/self/fd/%d", fd_);
  // A new target gets its name in one step.
  if (::linkat(AT_FDCWD, enlace, AT_FDCWD, nombre_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != EEXIST) return false;
  // An existing one: a hidden name beside it first, then renamed over it in
  // one step.
  for (int intento = 0; intento < 100; ++intento) {
    const std::string oculto =
        nombre_ + ".~" + std::to_string(::getpid()) + "-" + std::to_string(intento);
    if (::linkat(AT_FDCWD, enlace, AT_FDCWD, oculto.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      if (::rename(oculto.c_str(), nombre_.c_str()) == 0) return true;
      const int e = errno;
      ::unlink(oculto.c_str());
      errno = e;
      return false;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

void Archivo::Cerrar(Comprobacion c) {
  if (modo_ == Modo::Cerrado) {
    Fallo(codigo_es::kNoAbierto);
  } else if (modo_ == Modo::Escritura) {
    if (!VaciarBuffer()) {
      Descartar();
    } else if (!Confirmar()) {
      Fallo(CodigoDeErrno(errno, codigo_es::kFalloEscritura));
      Descartar();
    } else {
      CerrarDescriptor();
    }
  } else {
    CerrarDescriptor();
  }
  Verificar(c);
}

}  // namespace imagiro

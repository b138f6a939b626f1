#include "runtime/Archivo.hpp"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "runtime/Errores.hpp"
#include "runtime/Mayusculas.hpp"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace imagiro {

namespace {

constexpr std::size_t kTamBuffer = 256 * 1024;

// Per thread, as the run time's pending result is.
thread_local int g_pendiente = 0;
thread_local long g_fallar_escritura = 0;
thread_local int g_fallar_sincronizacion = 0;  // an errno value, or 0
thread_local int g_fallar_cierre = 0;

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

// The name by which an unnamed file can be linked into a folder.
std::string EnlaceDe(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A hidden name of its own beside the target, short whatever the target's
// length, so that it fits the folder's limit on names.
std::string NombreOculto(const std::string& carpeta, int intento) {
  return carpeta + "/.~" + std::to_string(::getpid()) + "-" + std::to_string(intento);
}

// Tries the hidden names in turn with `crear` (which returns -1 with errno
// set on failure) until one is free; `nombre` keeps the one made, or is left
// empty.
template <class F>
int EnNombreOculto(const std::string& carpeta, std::string& nombre, F crear) {
  for (int intento = 0; intento < 100; ++intento) {
    nombre = NombreOculto(carpeta, intento);
    const int r = crear(nombre);
    if (r >= 0) return r;
    if (errno != EEXIST) break;
  }
  const int e = errno;
  nombre.clear();
  errno = e;
  return -1;
}

bool Sincronizar(int fd) {
  if (g_fallar_sincronizacion != 0) {
    errno = std::exchange(g_fallar_sincronizacion, 0);
    return false;
  }
  return ::fsync(fd) == 0;
}

bool CerrarEscrito(int fd) {
  const bool cerrado = ::close(fd) == 0;
  if (g_fallar_cierre != 0) {
    errno = std::exchange(g_fallar_cierre, 0);
    return false;
  }
  return cerrado;
}

// After the rename: a failure here is not reported, the new file being in
// place already.
void SincronizarCarpeta(const std::string& carpeta) {
  const int fd = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The extended attributes of `de` (ACLs among them) on `fd`, those that this
// process may set; the others are left out.
void CopiarAtributosExtendidos(const std::string& de, int fd) {
  const ssize_t largo = ::listxattr(de.c_str(), nullptr, 0);
  if (largo <= 0) return;
  std::vector<char> claves(static_cast<std::size_t>(largo));
  const ssize_t hay = ::listxattr(de.c_str(), claves.data(), claves.size());
  std::vector<char> valor;
  for (std::size_t i = 0; hay > 0 && i < static_cast<std::size_t>(hay); i += std::strlen(&claves[i]) + 1) {
    const ssize_t t = ::getxattr(de.c_str(), &claves[i], nullptr, 0);
    if (t < 0) continue;
    valor.resize(static_cast<std::size_t>(t));
    const ssize_t leido = ::getxattr(de.c_str(), &claves[i], valor.data(), valor.size());
    if (leido >= 0) ::fsetxattr(fd, &claves[i], valor.data(), static_cast<std::size_t>(leido), 0);
  }
}

// The replaced file's owner and group, where this process may set them, its
// mode bits (set-id bits only with the owner or group they go with) and its
// extended attributes go to the new one.
bool Heredar(int fd, const std::string& nombre, const struct stat& viejo) {
  if (::fchown(fd, viejo.st_uid, viejo.st_gid) != 0) ::fchown(fd, static_cast<uid_t>(-1), viejo.st_gid);
  struct stat nuevo;
  if (::fstat(fd, &nuevo) != 0) return false;
  mode_t modo = viejo.st_mode & 07777;
  if (nuevo.st_uid != viejo.st_uid) modo &= ~static_cast<mode_t>(S_ISUID);
  if (nuevo.st_gid != viejo.st_gid) modo &= ~static_cast<mode_t>(S_ISGID);
  if (::fchmod(fd, modo) != 0) return false;
  CopiarAtributosExtendidos(nombre, fd);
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
void FallarSincronizacion(int e) { g_fallar_sincronizacion = e; }
void FallarCierre(int e) { g_fallar_cierre = e; }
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

// fd_ is open: the buffer is made the first time a file is.
void Archivo::Empezar(Modo modo) {
  modo_ = modo;
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kTamBuffer);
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
  // The name as given first; only a name that does not exist is looked for
  // without regard to case.
  int fd = nombre_.empty() ? (errno = ENOENT, -1) : ::open(nombre_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && !nombre_.empty()) {
    const std::string ruta = ResolverMayusculas(nombre_);
    if (ruta != nombre_) {
      fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    } else {
      errno = ENOENT;
    }
  }
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    Fallo(codigo_es::kAccesoDenegado);
  } else if (fd < 0) {
    Fallo(CodigoDeErrno(errno, codigo_es::kAccesoDenegado));
  } else {
    fd_ = fd;
    Empezar(Modo::Lectura);
  }
  Verificar(c);
}

void Archivo::AbrirDescriptor(int descriptor, Comprobacion c) {
  Descartar();
  const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    Fallo(CodigoDeErrno(errno, codigo_es::kAccesoDenegado));
  } else if (::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    Fallo(codigo_es::kFalloLectura);
  } else {
    fd_ = fd;
    Empezar(Modo::Lectura);
  }
  Verificar(c);
}

void Archivo::Crear(Comprobacion c) {
  Descartar();
  // A file name that a wildcard test could never open again, or none.
  const std::string hoja = nombre_.substr(nombre_.rfind('/') + 1);
  const bool invalido = hoja.empty() || hoja.find_first_of("*?") != std::string::npos;
  const int codigo = invalido ? codigo_es::kNombreNoValido : AbrirTemporal();
  if (codigo != 0) {
    Fallo(codigo);
  } else {
    Empezar(Modo::Escritura);
  }
  Verificar(c);
}

int Archivo::AbrirTemporal() {
  struct stat st;
  if (::stat(nombre_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return codigo_es::kAccesoDenegado;
    // A file the user may not write (by its mode, owner or ACL) is not
    // replaced either.
    if (::faccessat(AT_FDCWD, nombre_.c_str(), W_OK, AT_EACCESS) != 0) {
      return CodigoDeErrno(errno, codigo_es::kAccesoDenegado);
    }
  }
  const std::string carpeta = Carpeta(nombre_);
  int fd = ::open(carpeta.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0 && ::access(EnlaceDe(fd).c_str(), F_OK) != 0) {
    // Without /proc an unnamed file cannot be linked.
    ::close(fd);
    fd = -1;
    errno = EOPNOTSUPP;
  }
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
    // A hidden named file instead, renamed at the end.
    fd = EnNombreOculto(carpeta, temporal_, [](const std::string& n) {
      return ::open(n.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    });
  }
  if (fd < 0) return CodigoDeErrno(errno, codigo_es::kAccesoDenegado);
  fd_ = fd;
  return 0;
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

void Archivo::LeerFilasEn(std::uint64_t posicion, std::uint8_t* primera, std::ptrdiff_t salto, std::size_t largo,
                          std::size_t filas) const {
  if (modo_ != Modo::Lectura) {
    throw EInOutError(modo_ == Modo::Cerrado ? codigo_es::kNoAbierto : codigo_es::kNoAbiertoParaEntrada);
  }
  if (largo == 0) return;
  const auto fila = [&](std::size_t k) { return primera + salto * static_cast<std::ptrdiff_t>(k); };
  // Rows one after another in memory too are one read; others go a few
  // dozen to a call, each to its place.
  const bool seguidas = salto == static_cast<std::ptrdiff_t>(largo);
  constexpr std::size_t kPorLlamada = 64;
  iovec partes[kPorLlamada];
  std::size_t k = 0;
  std::size_t dentro = 0;  // bytes of row k already read
  while (k < filas) {
    const std::size_t n = seguidas ? filas - k : std::min(kPorLlamada, filas - k);
    partes[0] = {fila(k) + dentro, (seguidas ? n * largo : largo) - dentro};
    for (std::size_t i = 1; !seguidas && i < n; ++i) partes[i] = {fila(k + i), largo};
    const ssize_t r = ::preadv(fd_, partes, static_cast<int>(seguidas ? 1 : n),
                               static_cast<off_t>(posicion + k * largo + dentro));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) throw EInOutError(CodigoDeErrno(errno, codigo_es::kFalloLectura));
    if (r == 0) throw EInOutError(codigo_es::kLecturaTrasFin);
    const std::size_t hecho = dentro + static_cast<std::size_t>(r);
    k += hecho / largo;
    dentro = hecho % largo;
  }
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
  struct stat viejo;
  const bool existe = ::stat(nombre_.c_str(), &viejo) == 0;
  if (existe && !Heredar(fd_, nombre_, viejo)) return false;
  if (!Sincronizar(fd_)) return false;
  bool en_su_sitio = false;
  if (temporal_.empty()) {
    const std::string enlace = EnlaceDe(fd_);
    const auto enlazar = [&](const std::string& n) {
      return ::linkat(AT_FDCWD, enlace.c_str(), AT_FDCWD, n.c_str(), AT_SYMLINK_FOLLOW);
    };
    // A new target gets its name in one step; an existing one a hidden name
    // first, to be renamed over it.
    if (!existe) {
      if (enlazar(nombre_) == 0) {
        en_su_sitio = true;
      } else if (errno != EEXIST) {
        return false;
      }
    }
    if (!en_su_sitio && EnNombreOculto(Carpeta(nombre_), temporal_, enlazar) < 0) return false;
  }
  const int fd = std::exchange(fd_, -1);
  if (!CerrarEscrito(fd)) {
    if (en_su_sitio) {
      const int e = errno;
      ::unlink(nombre_.c_str());
      errno = e;
    }
    return false;
  }
  if (!en_su_sitio) {
    if (::rename(temporal_.c_str(), nombre_.c_str()) != 0) return false;
    temporal_.clear();
  }
  SincronizarCarpeta(Carpeta(nombre_));
  return true;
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

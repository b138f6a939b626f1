/*
 * Converts a list of files into one folder and turns the failures into an exit status.
 * ConvertirLote settles the format and target of each source, reports those that cannot go on and
 * makes a Tarea of the rest. These run in this process or in forked jobs, which draw indexes from
 * a counter in shared memory and send Registro records back, each job through its own pipe. With
 * jobs, the parent alone prints, through Informe, so messages and the progress bar do not mix.
 */
#include "cli/Lote.hpp"

#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/Mensajes.hpp"

namespace imagiro {

namespace {

struct Tarea {
  std::string origen;
  Formato desde = Formato::QIM;
  std::string destino;
  Formato hacia = Formato::QIM;
};

// What a job tells the parent about a file: it has started on it, or ended
// with or without success (with the messages it printed).
enum class Aviso : std::uint32_t { Empieza, Bien, Fallo };
// Sent as raw bytes, which works because both ends come from one fork and share the same layout.
struct Registro {
  std::uint32_t tarea;
  Aviso aviso;
  std::uint32_t longitud;  // bytes of text that follow
};

// The progress bar and the lines of the failed files.
class Informe {
 public:
  Informe(std::ostream& errores, std::size_t total, bool barra)
      : errores_(errores), total_(total), barra_(barra) {}

  void Fallo(const std::string& texto) {
    // The bar goes first so that the message starts on an empty line; Hecho draws it again
    // afterwards.
    Borrar();
    errores_ << texto;
    ++fallos_;
    Hecho();
  }
  void Bien(const std::string& texto) {
    // A file that converted well may still have left messages. With none, the new bar is simply
    // drawn over the old one.
    if (!texto.empty()) {
      Borrar();
      errores_ << texto;
    }
    Hecho();
  }
  void Terminar() { Borrar(); }
  std::size_t Fallos() const { return fallos_; }

 private:
  void Hecho() {
    ++hechos_;
    if (!barra_) return;
    constexpr std::size_t kAncho = 30;
    // Whole division: 7 of 20 files give 7 * 30 / 20 = 10 marks and 20 spaces.
    const std::size_t lleno = total_ == 0 ? kAncho : hechos_ * kAncho / total_;
    errores_ << "\r[" << std::string(lleno, '#') << std::string(kAncho - lleno, ' ') << "] "
             << hechos_ << '/' << total_ << std::flush;
    dibujada_ = true;
  }
  void Borrar() {
    // Returns to the start of the line and clears to its end. Done only while a bar is on screen,
    // so a run without one prints no control sequences.
    if (dibujada_) errores_ << "\r\033[K";
    dibujada_ = false;
  }

  std::ostream& errores_;
  std::size_t total_;
  bool barra_;
  std::size_t hechos_ = 0;
  std::size_t fallos_ = 0;
  bool dibujada_ = false;
};

bool EsCarpeta(const std::string& ruta) {
  struct stat st {};
  return ::stat(ruta.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EscribirTodo(int fd, const void* datos, std::size_t n) {
  const auto* p = static_cast<const char*>(datos);
  while (n > 0) {
    // A write may take only part of the data, so the loop goes on from where it stopped.
    const ssize_t escritos = ::write(fd, p, n);
    if (escritos < 0 && errno == EINTR) continue;
    if (escritos <= 0) return false;
    p += escritos;
    n -= static_cast<std::size_t>(escritos);
  }
  return true;
}

void Enviar(int fd, std::uint32_t tarea, Aviso aviso, const std::string& texto) {
  const Registro r{tarea, aviso, static_cast<std::uint32_t>(texto.size())};
  std::string mensaje(reinterpret_cast<const char*>(&r), sizeof r);
  mensaje += texto;
  EscribirTodo(fd, mensaje.data(), mensaje.size());
}

bool Convertir(const Tarea& t, const OpcionesPIC& pic, std::string& texto) {
  std::ostringstream errores;
  const bool bien = ConvertirArchivo(t.origen, t.desde, t.destino, t.hacia, pic, errores);
  texto = errores.str();
  return bien;
}

// The files one after another in this process.
void EnEsteProceso(const std::vector<Tarea>& tareas, const OpcionesPIC& pic, Informe& informe) {
  for (const Tarea& t : tareas) {
    std::string texto;
    if (Convertir(t, pic, texto)) {
      informe.Bien(texto);
    } else {
      informe.Fallo(texto);
    }
  }
}

// A job: takes the next file until there are none, then ends. Whatever
// escapes a conversion ends the job, and the parent reports its file.
[[noreturn]] void Trabajar(const std::vector<Tarea>& tareas, const OpcionesPIC& pic,
                           std::atomic<std::uint32_t>& siguiente, int fd) {
  try {
    for (;;) {
      // Hands each index to one job only. Each job also draws one index past the end before it
      // stops: 3 files and 2 jobs leave the counter at 5.
      const std::uint32_t i = siguiente.fetch_add(1);
      if (i >= tareas.size()) break;
      // Announced before the work, so that the parent knows which file was in hand if the job
      // dies.
      Enviar(fd, i, Aviso::Empieza, {});
      std::string texto;
      const bool bien = Convertir(tareas[i], pic, texto);
      Enviar(fd, i, bien ? Aviso::Bien : Aviso::Fallo, texto);
    }
  } catch (...) {
    ::_exit(1);
  }
  ::_exit(0);
}

// A job seen from the parent: its pipe, what it has sent that is not read
// as a whole record yet, and the file it is on.
struct Trabajo {
  pid_t pid = -1;
  int fd = -1;
  std::string recibido;
  std::optional<std::uint32_t> en_curso;
};

// Takes the whole records out of what a job has sent.
void Leer(Trabajo& t, const std::vector<Tarea>& tareas, Informe& informe) {
  while (t.recibido.size() >= sizeof(Registro)) {
    Registro r;
    std::memcpy(&r, t.recibido.data(), sizeof r);
    // A read can cut a record anywhere. With a 12-byte header and 40 bytes of text, 30 bytes stay
    // in the buffer until all 52 are there.
    if (t.recibido.size() < sizeof r + r.longitud) return;
    const std::string texto = t.recibido.substr(sizeof r, r.longitud);
    t.recibido.erase(0, sizeof r + r.longitud);
    if (r.tarea >= tareas.size()) continue;
    if (r.aviso == Aviso::Empieza) {
      t.en_curso = r.tarea;
      continue;
    }
    // The result clears the file in hand, so a job that ends between two files is not reported by
    // Acabar.
    t.en_curso.reset();
    if (r.aviso == Aviso::Bien) {
      informe.Bien(texto);
    } else {
      informe.Fallo(texto);
    }
  }
}

// A job that ended without finishing its file.
std::string Interrumpido(const Tarea& t, int estado) {
  std::ostringstream s;
  // WTERMSIG has a meaning only when a signal ended the process, hence the test before it.
  const std::string causa = WIFSIGNALED(estado)
                                ? "la conversion termino por la senal " + std::to_string(WTERMSIG(estado))
                                : "la conversion termino sin acabar";
  AvisarDe(s, t.origen, causa);
  return s.str();
}

// A job that has closed its pipe: it is waited for, and a file it left half
// done is reported.
void Acabar(Trabajo& t, const std::vector<Tarea>& tareas, Informe& informe) {
  ::close(t.fd);
  t.fd = -1;
  int estado = 0;
  // An interrupted wait is repeated; otherwise estado would stay 0 and the cause reported below
  // could be wrong.
  while (::waitpid(t.pid, &estado, 0) < 0 && errno == EINTR) {
  }
  if (t.en_curso) informe.Fallo(Interrumpido(tareas[*t.en_curso], estado));
}

void EnProcesos(const std::vector<Tarea>& tareas, const OpcionesPIC& pic, int trabajos,
                Informe& informe) {
  // A shared mapping stays the same memory after fork. An ordinary variable would be copied, and
  // every job would then start from file 0.
  void* compartida = ::mmap(nullptr, sizeof(std::atomic<std::uint32_t>), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (compartida == MAP_FAILED) throw std::bad_alloc();
  auto* siguiente = new (compartida) std::atomic<std::uint32_t>(0);
  std::vector<Trabajo> trabajando;
  for (int j = 0; j < trabajos; ++j) {
    int tubo[2];
    if (::pipe(tubo) != 0) break;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(tubo[0]);
      // The child inherits the read ends of the jobs started before it and has no use for them.
      for (const Trabajo& t : trabajando) ::close(t.fd);
      // Trabajar does not return, so the child never runs the parent's code below.
      Trabajar(tareas, pic, *siguiente, tubo[1]);
    }
    ::close(tubo[1]);
    // Starting stops here, but the jobs already running share the counter and take the remaining
    // files between them.
    if (pid < 0) {
      ::close(tubo[0]);
      break;
    }
    trabajando.push_back({pid, tubo[0], {}, {}});
  }
  // No process could start: the files are converted here.
  if (trabajando.empty()) EnEsteProceso(tareas, pic, informe);
  std::size_t abiertos = trabajando.size();
  std::vector<pollfd> esperas;
  char bloque[65536];
  while (abiertos > 0) {
    esperas.clear();
    // Rebuilt in the order of trabajando so that one index serves both. A finished job has fd -1,
    // which poll ignores, leaving revents at 0.
    for (const Trabajo& t : trabajando) esperas.push_back({t.fd, POLLIN, 0});
    if (::poll(esperas.data(), esperas.size(), -1) < 0 && errno != EINTR) break;
    for (std::size_t k = 0; k < trabajando.size(); ++k) {
      Trabajo& t = trabajando[k];
      if (t.fd < 0 || esperas[k].revents == 0) continue;
      const ssize_t n = ::read(t.fd, bloque, sizeof bloque);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        t.recibido.append(bloque, static_cast<std::size_t>(n));
        Leer(t, tareas, informe);
        continue;
      }
      // Reached at end of file or on a read error. End of file comes when the job ends, because
      // the parent closes its copy of the write end before the next fork and no later job inherits
      // it.
      Acabar(t, tareas, informe);
      --abiertos;
    }
  }
  // Pipes are still open here only if poll failed.
  for (Trabajo& t : trabajando) {
    if (t.fd >= 0) Acabar(t, tareas, informe);
  }
  ::munmap(compartida, sizeof(std::atomic<std::uint32_t>));
}

}  // namespace

// Splits at the last slash and the last dot, so "a/casa.old.Bmp" keeps "casa.old". One small
// letter in the old extension is enough for a lowercase one; a name without extension gets
// capitals.
std::string DestinoEnCarpeta(const std::string& origen, const std::string& carpeta, Formato hacia) {
  const std::size_t barra = origen.find_last_of('/');
  std::string nombre = barra == std::string::npos ? origen : origen.substr(barra + 1);
  const std::size_t punto = nombre.find_last_of('.');
  const std::string ext = punto == std::string::npos ? "" : nombre.substr(punto + 1);
  if (punto != std::string::npos) nombre.erase(punto);
  std::string nueva(NombreDeFormato(hacia));
  const bool minusculas = ext.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos;
  if (minusculas) {
    // Moves each letter by the distance between the cases, which holds for A to Z only.
    for (char& c : nueva) c = static_cast<char>(c - 'A' + 'a');
  }
  return carpeta + (carpeta.ends_with('/') ? "" : "/") + nombre + "." + nueva;
}

int ConvertirLote(const Lote& lote, std::ostream& errores) {
  if (!EsCarpeta(lote.carpeta)) {
    AvisarDe(errores, lote.carpeta, "no es una carpeta");
    return 1;
  }
  Informe informe(errores, lote.origenes.size(), lote.barra);
  std::vector<Tarea> tareas;
  std::map<std::string, std::string> destinos;  // target, and the source that takes it
  for (const std::string& origen : lote.origenes) {
    std::ostringstream fallo;
    const auto desde = FormatoDeRuta(origen);
    const std::string destino = DestinoEnCarpeta(origen, lote.carpeta, lote.hacia);
    // The target is claimed last, so a source that cannot be converted does not take a name from
    // another. Of a/x.bmp and b/x.bmp, the first keeps its target and the second fails.
    if (!desde) {
      AvisarDe(fallo, origen, "formato desconocido");
    } else if (!HayConversion(*desde, lote.hacia)) {
      AvisarDe(fallo, origen, SinConversion(*desde, lote.hacia));
    } else if (const auto [otro, nuevo] = destinos.emplace(destino, origen); !nuevo) {
      AvisarDe(fallo, origen, destino + " es tambien el destino de " + otro->second);
    } else {
      tareas.push_back({origen, *desde, destino, lote.hacia});
      continue;
    }
    informe.Fallo(fallo.str());
  }
  if (lote.trabajos <= 1 || tareas.size() <= 1) {
    EnEsteProceso(tareas, lote.pic, informe);
  } else {
    // No more jobs than files, since a further one would find nothing to take.
    EnProcesos(tareas, lote.pic, std::min<int>(lote.trabajos, static_cast<int>(tareas.size())), informe);
  }
  informe.Terminar();
  return informe.Fallos() == 0 ? 0 : 1;
}

}  // namespace imagiro

/*
 * Spawns the CLI with its standard error sent to a file in a private temporary folder, watches it
 * through /proc and collects its result with wait4. The flag esperado_ records that the child has
 * been reaped; from then on its pid may belong to another process, so no method signals or
 * inspects it.
 */
#include "comun/Proceso.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace imagiro::prueba {

ProcesoCli::ProcesoCli(const std::vector<std::string>& args, const std::vector<std::string>& antes) {
  std::vector<std::string> orden = antes;
  orden.push_back(IMAGIRO_CLI);
  orden.insert(orden.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer to the strings in orden, which must stay unchanged until the spawn.
  for (std::string& a : orden) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_addopen(&acciones, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
  const std::string errores = dir_ / "errores";
  posix_spawn_file_actions_addopen(&acciones, 2, errores.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The error number is the return value, not errno.
  const int r = posix_spawnp(&pid_, argv[0], &acciones, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acciones);
  if (r != 0) throw std::runtime_error("no se pudo lanzar " + orden[0]);
}

ProcesoCli::~ProcesoCli() {
  if (!esperado_) {
    // Without the kill, the wait would last until the child ended by itself.
    Matar();
    Esperar();
  }
}

long long ProcesoCli::BytesEscritos() {
  if (esperado_) return -1;
  // Ended but not yet waited for: it writes no more.
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
  if (info.si_pid != 0) return -1;
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  std::string clave;
  long long valor = 0;
  while (io >> clave >> valor) {
    // Counts bytes passed to write calls on any descriptor, not only the target file.
    if (clave == "wchar:") return valor;
  }
  return -1;
}

void ProcesoCli::Matar() {
  if (!esperado_) ::kill(pid_, SIGKILL);
}

Final ProcesoCli::Esperar() {
  // Later calls return the stored result, as a child can be reaped only once.
  if (esperado_) return final_;
  int estado = 0;
  struct rusage uso {};
  while (::wait4(pid_, &estado, 0, &uso) < 0 && errno == EINTR) {
  }
  esperado_ = true;
  final_.por_senal = WIFSIGNALED(estado);
  // A child ended by Matar gives por_senal true and estado 9.
  final_.estado = final_.por_senal ? WTERMSIG(estado) : WEXITSTATUS(estado);
  final_.memoria_kb = uso.ru_maxrss;
  final_.errores = [&] {
    const Bytes b = LeerTodo(dir_ / "errores");
    return std::string(b.begin(), b.end());
  }();
  return final_;
}

Final EjecutarCliHijo(const std::vector<std::string>& args, const std::vector<std::string>& antes) {
  ProcesoCli p(args, antes);
  return p.Esperar();
}

}  // namespace imagiro::prueba

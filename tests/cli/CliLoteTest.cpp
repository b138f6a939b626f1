// convert ORIGEN... -d CARPETA: many files, side by side, each whole or not
// at all, one line for each that fails.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "cli/Orden.hpp"
#include "comun/Ayuda.hpp"
#include "comun/Muestras.hpp"

namespace imagiro {
namespace {

namespace fs = std::filesystem;
using prueba::Bytes;
using prueba::Ejecutar;

// A set makes the comparison independent of the order in which the directory is read, and shows a
// leftover file as well as a lacking one.
std::set<std::string> Nombres(const fs::path& carpeta) {
  std::set<std::string> n;
  for (const auto& e : fs::directory_iterator(carpeta)) n.insert(e.path().filename().string());
  return n;
}

// Each test starts with six readable pictures and one broken GIF in a fresh folder. The order of
// `buenos_` matters, since tests pick by position: 0 is the BMP, 1 the PCX and 5 the large PCX.
class CliLote : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Formato f : {Formato::BMP, Formato::PCX, Formato::GIF, Formato::TGA, Formato::PIC}) {
      // The format is part of the stem, as in mgif.gif. With a common stem all the sources would
      // claim the same target.
      const std::string nombre = std::string("m") + prueba::ExtensionDe(f) + "." + prueba::ExtensionDe(f);
      buenos_.push_back(dir_.Escribir(nombre, prueba::Muestra(f, 37, 23)));
    }
    // The upper-case extension is there to be carried over: this file's target is GRANDE.QIM and
    // not GRANDE.qim.
    buenos_.push_back(dir_.Escribir("GRANDE.PCX", prueba::Muestra(Formato::PCX, 300, 200)));
    // The signature is right but the file ends after 7 bytes, so it is accepted as a GIF and fails
    // while its header is read.
    malo_ = dir_.Escribir("malo.gif", {'G', 'I', 'F', '8', '9', 'a', 1});
  }

  // The targets the two-file form writes, by name.
  std::map<std::string, Bytes> Esperados() const {
    // Converts each source on its own into the subfolder `uno`, which gives the reference bytes
    // for the batch runs. The subfolder must not exist yet in other use, so a test calls this
    // once.
    std::map<std::string, Bytes> r;
    fs::create_directory(dir_.Ruta() / "uno");
    for (const std::string& b : buenos_) {
      const std::string nombre = fs::path(b).stem().string() + (b.ends_with("PCX") ? ".QIM" : ".qim");
      EXPECT_EQ(Ejecutar({"convert", b, dir_ / ("uno/" + nombre)}).estado, 0) << b;
      r[nombre] = prueba::LeerTodo(dir_ / ("uno/" + nombre));
    }
    return r;
  }

  prueba::CarpetaTemporal dir_;
  std::vector<std::string> buenos_;
  std::string malo_;
};

TEST_F(CliLote, OneBadFileAmongGoodOnesIsOneLineAndTheOthersAreWritten) {
  const auto esperados = Esperados();
  // One job and four must give the same files and the same message, each in a folder of its own so
  // that no result is left from the run before.
  for (const char* trabajos : {"1", "4"}) {
    const fs::path salida = dir_.Ruta() / (std::string("j") + trabajos);
    fs::create_directory(salida);
    std::vector<std::string> args = {"convert", "-j", trabajos};
    // The bad file goes in the middle, fourth of seven, so that there are good ones still to do
    // when it fails.
    args.insert(args.end(), buenos_.begin(), buenos_.begin() + 3);
    args.push_back(malo_);
    args.insert(args.end(), buenos_.begin() + 3, buenos_.end());
    args.insert(args.end(), {"-d", salida.string()});
    const auto r = Ejecutar(args);
    EXPECT_EQ(r.estado, 1) << trabajos;
    EXPECT_EQ(r.errores, "imagiro-cli: " + malo_ + ": Read beyond end of file.\n") << trabajos;
    std::set<std::string> nombres;
    for (const auto& [nombre, bytes] : esperados) {
      nombres.insert(nombre);
      EXPECT_EQ(prueba::LeerTodo((salida / nombre).string()), bytes) << trabajos << " " << nombre;
    }
    // The exact set of names shows that the bad file left neither a target nor a temporary file.
    EXPECT_EQ(Nombres(salida), nombres) << trabajos;
  }
}

TEST_F(CliLote, AllGoodIsSilentAndExitsZero) {
  // Joining an empty name gives the folder itself, so the targets land beside their sources. Here
  // -d comes before the sources, in the other tests after them.
  std::vector<std::string> args = {"convert", "-d", dir_ / ""};
  args.insert(args.end(), buenos_.begin(), buenos_.end());
  fs::remove(malo_);
  const auto r = Ejecutar(args);
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.errores, "");
  EXPECT_TRUE(prueba::Existe(dir_ / "GRANDE.QIM"));
  EXPECT_TRUE(prueba::Existe(dir_ / "mgif.qim"));
}

TEST_F(CliLote, QIMToPCXAndToPICWithItsOptionsAndTheSourcesThatCannotGoThere) {
  const std::string qim = dir_.Escribir("q.qim", prueba::Muestra(Formato::QIM, 5, 4));
  // Three sources for one target format: the QIM is converted, the BMP is converted by way of QIM,
  // and the PCX is refused without stopping the others. The format is given in upper case and
  // still yields .pcx names.
  const auto r = Ejecutar({"convert", qim, buenos_[0], buenos_[1], "-a", "PCX", "-d", dir_ / "", "-j", "2"});
  EXPECT_EQ(r.estado, 1);
  // A BMP goes through QIM; a PCX is not converted to itself.
  EXPECT_EQ(r.errores, "imagiro-cli: " + buenos_[1] + ": no hay conversion de PCX a PCX\n");
  EXPECT_TRUE(prueba::Existe(dir_ / "mbmp.pcx"));
  ASSERT_EQ(Ejecutar({"convert", qim, dir_ / "ref.pcx"}).estado, 0);
  EXPECT_EQ(prueba::LeerTodo(dir_ / "q.pcx"), prueba::LeerTodo(dir_ / "ref.pcx"));

  // A template header of 512 bytes that holds only the extension PIC, at offsets 9 to 11.
  Bytes cabecera(512);
  cabecera[9] = 'P';
  cabecera[10] = 'I';
  cabecera[11] = 'C';
  const std::string plantilla = dir_.Escribir("t.era", cabecera);
  ASSERT_EQ(Ejecutar({"convert", qim, "-a", "pic", "--formula", "americana", "--plantilla", plantilla, "-d",
                      dir_ / ""}).estado,
            0);
  ASSERT_EQ(Ejecutar({"convert", qim, dir_ / "ref.pic", "--formula", "americana", "--plantilla", plantilla}).estado, 0);
  EXPECT_EQ(prueba::LeerTodo(dir_ / "q.pic"), prueba::LeerTodo(dir_ / "ref.pic"));
  ASSERT_EQ(Ejecutar({"convert", qim, dir_ / "europea.pic", "--plantilla", plantilla}).estado, 0);
  // Without --formula the same picture gives other bytes, so the equality above does show that the
  // batch form passed the option on.
  EXPECT_NE(prueba::LeerTodo(dir_ / "q.pic"), prueba::LeerTodo(dir_ / "europea.pic"));
}

TEST_F(CliLote, TwoSourcesOfOneTargetWriteTheFirst) {
  // Same stem as the BMP, so both sources would be written to s/mbmp.qim. The first one named
  // keeps the target and the second gets the error.
  const std::string otro = dir_.Escribir("mbmp.gif", prueba::Muestra(Formato::GIF, 2, 2));
  fs::create_directory(dir_.Ruta() / "s");
  const auto r = Ejecutar({"convert", buenos_[0], otro, "-d", dir_ / "s"});
  EXPECT_EQ(r.estado, 1);
  EXPECT_EQ(r.errores, "imagiro-cli: " + otro + ": " + dir_ / "s/mbmp.qim" + " es tambien el destino de " +
                           buenos_[0] + "\n");
  // The reference comes from the BMP alone, which shows that the GIF did not overwrite the target
  // afterwards.
  ASSERT_EQ(Ejecutar({"convert", buenos_[0], dir_ / "ref.qim"}).estado, 0);
  EXPECT_EQ(prueba::LeerTodo(dir_ / "s/mbmp.qim"), prueba::LeerTodo(dir_ / "ref.qim"));
}

TEST_F(CliLote, UsageErrors) {
  const std::string a = buenos_[0];
  const std::string d = dir_ / "";
  // One command line with the exit status and the first line of errors it must give.
  struct Caso {
    std::vector<std::string> args;
    int estado;
    std::string primera_linea;
  };
  // Mistakes in the command line itself exit with 2. The last case is well formed and fails on the
  // missing folder, so it exits with 1.
  const Caso casos[] = {
      {{"convert", a, a, a}, 2, "imagiro-cli: convert necesita ORIGEN y DESTINO, o -d CARPETA"},
      {{"convert", "-d", d}, 2, "imagiro-cli: convert -d necesita al menos un ORIGEN"},
      {{"convert", a, "-d"}, 2, "imagiro-cli: --carpeta necesita un valor"},
      {{"convert", a, "-d", d, "-a", "bmp"}, 2, "imagiro-cli: formato de destino desconocido: bmp"},
      {{"convert", a, "-d", d, "-j", "0"}, 2, "imagiro-cli: numero de trabajos no valido: 0"},
      {{"convert", a, "-d", d, "-j", "dos"}, 2, "imagiro-cli: numero de trabajos no valido: dos"},
      {{"convert", a, "-d", d, "--formula", "americana"}, 2,
       "imagiro-cli: --formula y --plantilla solo sirven para convertir a PIC"},
      {{"convert", a, dir_ / "x.qim", "-j", "2"}, 2, "imagiro-cli: -a y -j solo sirven con -d CARPETA"},
      {{"convert", a, "-d", d, "--rapido"}, 2, "imagiro-cli: opcion desconocida: --rapido"},
      {{"convert", a, "-d", dir_ / "falta"}, 1, "imagiro-cli: " + dir_ / "falta" + ": no es una carpeta"},
  };
  for (const Caso& c : casos) {
    const auto r = Ejecutar(c.args);
    EXPECT_EQ(r.estado, c.estado) << c.primera_linea;
    // Only the first line is compared; what may follow it is left open.
    EXPECT_EQ(r.errores.substr(0, r.errores.find('\n')), c.primera_linea);
  }
}

// Runs the program on a terminal of its own; all it wrote there.
std::string EnTerminal(const std::vector<std::string>& args) {
  int maestro = -1;
  // The child gets a new terminal as its standard input, output and error, and the parent reads
  // all of it from `maestro`.
  const pid_t pid = ::forkpty(&maestro, nullptr, nullptr, nullptr);
  if (pid == 0) {
    // execv takes pointers to non-const characters but does not write through them. They point
    // into `args`, which outlives the call.
    std::vector<char*> argv = {const_cast<char*>(IMAGIRO_CLI)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(IMAGIRO_CLI, argv.data());
    ::_exit(127);
  }
  std::string salida;
  char bloque[4096];
  // Reading comes before waiting, because a child that fills the terminal's buffer would block and
  // never exit. On Linux the read fails once the child's side is closed, so a negative result is
  // the normal end here.
  for (ssize_t n; (n = ::read(maestro, bloque, sizeof bloque)) > 0;) salida.append(bloque, static_cast<std::size_t>(n));
  ::close(maestro);
  int estado = 0;
  ::waitpid(pid, &estado, 0);
  return salida;
}

TEST_F(CliLote, AProgressBarOnATerminalOnly) {
  fs::remove(malo_);
  std::vector<std::string> args = {"convert", "-d", dir_ / ""};
  args.insert(args.end(), buenos_.begin(), buenos_.end());
  const std::string terminal = EnTerminal(args);
  // The count is of files done out of the six given. A middle value shows that the bar is drawn
  // along the way and not just at the end.
  EXPECT_NE(terminal.find("] 3/6"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("\r[##############################] 6/6"), std::string::npos) << terminal;
  // The last output returns to the start of the line and clears it, so the bar does not stay on
  // the screen.
  EXPECT_TRUE(terminal.ends_with("\r\033[K")) << terminal;
  // The same command without a terminal writes nothing to its errors.
  EXPECT_EQ(Ejecutar(args).errores, "");
}

// The processes a process has started.
std::vector<pid_t> Hijos(pid_t pid) {
  // Linux lists the direct children of a thread here, separated by spaces. If the process is gone
  // the file cannot be read and the result is empty.
  std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> hijos;
  for (pid_t h; f >> h;) hijos.push_back(h);
  return hijos;
}

// A job killed on its file (here one stuck opening a FIFO): that file gets
// its line, the others are written.
TEST_F(CliLote, AJobKilledOnItsFileIsOneLineAndTheOthersGoOn) {
  const std::string fifo = dir_ / "atasco.qim";
  // Opening a FIFO for reading blocks until someone opens it for writing. Nobody does, so the job
  // that takes this file stays stuck until it is killed.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string qim = dir_.Escribir("q.qim", prueba::Muestra(Formato::QIM, 5, 4));
  fs::create_directory(dir_.Ruta() / "s");
  const std::string errores = dir_ / "errores";
  // Started by hand, because the test has to find and kill a job while the program is still
  // running.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Errors go to a file, which can be read after the program has ended.
    const int fd = ::open(errores.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::execl(IMAGIRO_CLI, IMAGIRO_CLI, "convert", "-j", "2", "-a", "pcx", fifo.c_str(), qim.c_str(), "-d",
            (dir_ / "s").c_str(), nullptr);
    ::_exit(127);
  }
  // Wait for the job that is stuck, alone once the other has written its file.
  std::vector<pid_t> hijos;
  // Tries 500 times, 10 ms apart, so for about 5 seconds. The children are looked up only once
  // q.pcx exists; a single one left is then the job stuck on the FIFO.
  for (int i = 0; i < 500 && !(prueba::Existe(dir_ / "s/q.pcx") && (hijos = Hijos(pid)).size() == 1); ++i) {
    ::usleep(10000);
  }
  if (hijos.size() != 1) {
    // Ends the jobs and the program before failing, since a job blocked on the FIFO would
    // otherwise outlive the test.
    for (const pid_t h : Hijos(pid)) ::kill(h, SIGKILL);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    FAIL() << "the stuck job was not found";
  }
  ::kill(hijos[0], SIGKILL);
  int estado = 0;
  ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
  // The signal was for the job alone: the program itself must end by a normal exit, with status 1.
  ASSERT_TRUE(WIFEXITED(estado));
  EXPECT_EQ(WEXITSTATUS(estado), 1);
  const Bytes e = prueba::LeerTodo(errores);
  // Signal 9 is SIGKILL, the one sent above.
  EXPECT_EQ(std::string(e.begin(), e.end()), "imagiro-cli: " + fifo + ": la conversion termino por la senal 9\n");
  ASSERT_EQ(Ejecutar({"convert", qim, dir_ / "ref.pcx"}).estado, 0);
  EXPECT_EQ(prueba::LeerTodo(dir_ / "s/q.pcx"), prueba::LeerTodo(dir_ / "ref.pcx"));
  EXPECT_EQ(Nombres(dir_.Ruta() / "s"), std::set<std::string>{"q.pcx"});
}

}  // namespace
}  // namespace imagiro

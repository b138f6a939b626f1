// Whole-process timings of imagiro-cli beside the netpbm tools and gif2rgb:
// start-up, render to PPM and convert to QIM on the benchmark's pictures,
// true colour to QIM against drawing it, and a batch at one job and at
// eight. Every figure is a median of paired
// runs (ours and the peer's one after the other, the order swapped each
// pair); all files live in /dev/shm.
//
// Usage: imagiro_proceso [PARES]   (default 21 pairs)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Entradas.hpp"
#include "Escritores.hpp"

// POSIX leaves this declaration to the program; passing it on gives the child our environment,
// PATH included.
extern char** environ;

namespace imagiro::bench {
namespace {

namespace fs = std::filesystem;
using Orden = std::vector<std::string>;

// The processor time, user and system, of the last run (its own processes
// included), in milliseconds.
double g_cpu = 0;

// Runs `orden` with its standard output in `salida` (or /dev/null) and its
// errors discarded; the wall time in milliseconds, or nothing when it failed.
std::optional<double> Correr(const Orden& orden, const std::string& salida = "/dev/null") {
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  // O_TRUNC makes each run rewrite the same output file, so files do not pile up over the pairs.
  posix_spawn_file_actions_addopen(&acciones, 1, salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // The pointers borrow the strings of orden, which outlive the call. The cast only satisfies the
  // C signature, and the null pointer added afterwards ends the list.
  for (const std::string& a : orden) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The clock starts after the preparations, so the figure covers starting the process, its work
  // and waiting for it to end.
  const auto inicio = std::chrono::steady_clock::now();
  pid_t pid = -1;
  // Searches PATH, which is why the peer tools can be given by bare name. It returns the error
  // number itself, not -1.
  const int r = posix_spawnp(&pid, argv[0], &acciones, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acciones);
  if (r != 0) return std::nullopt;
  int estado = 0;
  rusage uso{};
  // wait4 reports the usage of this one child and the descendants it waited for, where getrusage
  // would add up all children so far.
  wait4(pid, &estado, 0, &uso);
  const auto fin = std::chrono::steady_clock::now();
  g_cpu = static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1e3 +
          static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e3;
  // Death by a signal counts as a failure just like a non-zero exit status. The processor time has
  // been stored by then in either case.
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return std::nullopt;
  return std::chrono::duration<double, std::milli>(fin - inicio).count();
}

// Takes a copy because it sorts. It needs at least one value: 3, 1, 2 gives 2, and 4, 1, 3, 2
// gives 2.5.
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The ratio is the median of the ratios of the pairs, which can differ from the ratio of the two
// medians.
struct Par {
  double nuestro = 0, otro = 0, razon = 0;  // medians; razon: the peer's time over ours
  bool fallo = false;
};

struct Corrida {
  Orden orden;
  std::string salida = "/dev/null";
};

// Times two commands alternately, so that a slow drift of the machine affects both alike. The
// warm-up results are dropped, and a later failure of either command discards the whole set,
// leaving fallo true.
Par Pares(const Corrida& nuestra, const Corrida& otra, int pares) {
  std::vector<double> a, b, r;
  Correr(nuestra.orden, nuestra.salida);  // warm-up
  Correr(otra.orden, otra.salida);
  for (int i = 0; i < pares; ++i) {
    std::optional<double> ta, tb;
    if (i % 2 == 0) {
      ta = Correr(nuestra.orden, nuestra.salida);
      tb = Correr(otra.orden, otra.salida);
    } else {
      tb = Correr(otra.orden, otra.salida);
      ta = Correr(nuestra.orden, nuestra.salida);
    }
    if (!ta || !tb) return {0, 0, 0, true};
    a.push_back(*ta);
    b.push_back(*tb);
    // Above 1 means ours is faster: 30 ms for the peer and 20 ms for ours give 1.5.
    r.push_back(*tb / *ta);
  }
  return {Mediana(a), Mediana(b), Mediana(r), false};
}

// The list of peers stays empty in the true-colour table, where our own render takes the peer's
// place.
struct Clase {
  const char* titulo;
  const char* extension;
  Escritor escribir;
  std::vector<Orden> pares;  // the peer tools; the file is appended
};

void Escribir(const std::string& ruta, const Octetos& bytes) {
  // The stream is a temporary, closed at the end of the statement, so the whole file is written
  // before a child process opens it.
  std::ofstream(ruta, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

int Principal(int pares) {
  const std::string cli = IMAGIRO_CLI;
  // The process number in the name keeps two simultaneous runs from sharing files.
  const fs::path dir = fs::path("/dev/shm") / ("imagiro-proceso-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string ppm = (dir / "nuestro.ppm").string();
  const std::string qim = (dir / "nuestro.qim").string();
  const std::string suyo = (dir / "suyo.ppm").string();
  const std::string rgb = (dir / "suyo.rgb").string();

  std::printf("## Start-up\n\n| command | median ms | goal |\n|---|---:|---|\n");
  {
    // /bin/true: what starting any process costs on this machine.
    std::vector<double> t, suelo;
    // Such short runs need more samples: 420 of each at the default 21 pairs. Alternating the two
    // commands exposes them to the same load.
    for (int i = 0; i < 20 * pares; ++i) {
      if (auto ms = Correr({cli, "--version"})) t.push_back(*ms);
      if (auto ms = Correr({"/bin/true"})) suelo.push_back(*ms);
    }
    const double m = Mediana(t);
    std::printf("| imagiro-cli --version | %.2f | ≤ 3 ms%s |\n| /bin/true | %.2f | |\n\n", m,
                m <= 3 ? "" : " !", Mediana(suelo));
  }

  const std::vector<Clase> clases = {
      {"BMP 8 bits", "bmp", EscribirBMP8, {{"bmptopnm"}}},
      {"BMP 24 bits", "bmp", EscribirBMP24, {{"bmptopnm"}}},
      {"PCX 8 bits", "pcx", EscribirPCX8, {{"pcxtoppm"}}},
      {"GIF 256 colours", "gif", EscribirGIF256, {{"giftopnm"}, {"gif2rgb", "-1", "-o", rgb}}},
      {"TGA type 1", "tga", EscribirTGA1, {{"tgatoppm"}}},
      {"TGA type 2, 24 bits", "tga", EscribirTGA2, {{"tgatoppm"}}},
  };
  std::printf("## Whole process against the nearest peer tool\n\n"
              "Milliseconds (medians of %d pairs); × is the peer's time over ours (goal ≥ 1.5, ! below).\n\n"
              "| file | size | peer | peer ms | render ms | render × | convert ms | convert × |\n"
              "|---|---:|---|---:|---:|---:|---:|---:|\n",
              pares);
  for (const Clase& c : clases) {
    for (const std::int32_t lado : {512, 2048}) {
      const std::string fichero = (dir / ("f" + std::to_string(lado) + "." + c.extension)).string();
      Escribir(fichero, c.escribir(EntradaDe(lado)));
      // Copied by value, because the file is appended to this peer's command and the next size
      // must start from the bare one.
      for (Orden peer : c.pares) {
        const std::string nombre = peer[0];
        peer.push_back(fichero);
        // gif2rgb writes its pixels to the file given with -o; the standard output of the other
        // tools is the picture itself.
        const Corrida otra{peer, nombre == "gif2rgb" ? "/dev/null" : suyo};
        const Par r = Pares({{cli, "render", fichero, ppm}}, otra, pares);
        // The peer is timed again for this comparison, so each ratio comes from its own pairs. The
        // table's peer time is the one measured beside render.
        const Par q = Pares({{cli, "convert", fichero, qim}}, otra, pares);
        if (r.fallo || q.fallo) {
          std::printf("| %s | %d² | %s | failed | | | | |\n", c.titulo, lado, nombre.c_str());
          continue;
        }
        std::printf("| %s | %d² | %s | %.2f | %.2f | %.2f%s | %.2f | %.2f%s |\n", c.titulo, lado,
                    nombre.c_str(), r.otro, r.nuestro, r.razon, r.razon >= 1.5 ? "" : "!", q.nuestro,
                    q.razon, q.razon >= 1.5 ? "" : "!");
      }
    }
  }

  std::printf("\n## True colour to QIM against drawing the same file\n\n"
              "convert FILE out.qim over render FILE out.ppm, medians of paired runs, three runs each "
              "(goal ≤ 1.5 on all cores). At 2 cores (taskset -c 0,1) the convert alone, in ms.\n\n"
              "| file | size | render ms | convert ms | convert / render, run 1 | run 2 | run 3 | 2 cores ms |\n"
              "|---|---:|---:|---:|---:|---:|---:|---:|\n");
  const std::vector<Clase> color = {{"BMP 24 bits", "bmp", EscribirBMP24, {}},
                                    {"TGA type 2, 24 bits", "tga", EscribirTGA2, {}}};
  for (const Clase& c : color) {
    for (const std::int32_t lado : {2048, 8192}) {
      const std::string fichero = (dir / ("c" + std::to_string(lado) + "." + c.extension)).string();
      Escribir(fichero, c.escribir(EntradaDe(lado)));
      // A picture of 8192² has 16 times the pixels of 2048², so it gets fewer pairs: 7 rather than
      // 21 by default.
      const int n = lado > 2048 ? std::max(5, pares / 3) : pares;
      std::vector<Par> corridas;
      // Here convert stands as ours and render as the other, so razon is render over convert and
      // the table prints its inverse: 0.8 becomes 1.25.
      for (int i = 0; i < 3; ++i) corridas.push_back(Pares({{cli, "convert", fichero, qim}}, {{cli, "render", fichero, ppm}}, n));
      std::vector<double> dos;
      // By default 7 runs at 2048² and 3 at 8192².
      for (int i = 0; i < std::max(3, n / 3); ++i) {
        if (auto ms = Correr({"taskset", "-c", "0,1", cli, "convert", fichero, qim})) dos.push_back(*ms);
      }
      // Both times come from the first of the three runs; the other two add only their ratios.
      std::printf("| %s | %d² | %.1f | %.1f |", c.titulo, lado, corridas[0].otro, corridas[0].nuestro);
      for (const Par& p : corridas) std::printf(" %.2f%s |", 1 / p.razon, 1 / p.razon <= 1.5 ? "" : "!");
      std::printf(" %.0f |\n", Mediana(dos));
      // Removed at once because /dev/shm is held in memory, and 24-bit pixels at 8192² alone take
      // 192 MiB.
      fs::remove(fichero);
    }
  }

  std::printf("\n## Batch\n\n");
  {
    const fs::path lote = dir / "lote";
    const fs::path salida = dir / "salida";
    fs::create_directories(lote);
    fs::create_directories(salida);
    const Octetos bytes = EscribirPCX8(EntradaDe(512));
    Orden uno = {cli, "convert", "-d", salida.string(), "-j", "1"};
    for (int i = 0; i < 1000; ++i) {
      const std::string f = (lote / std::to_string(i)).string() + ".pcx";
      Escribir(f, bytes);
      uno.push_back(f);
    }
    Orden ocho = uno;
    // Index 5 is the value after "-j" in the command above; a change to the arguments before it
    // must move this index too.
    ocho[5] = "8";
    const Par p = Pares({ocho}, {uno}, std::max(3, pares / 4));
    // Eight jobs at best take an eighth of the time: 8,000 ms against 1,250 ms is a speed-up of
    // 6.4, or 0.80 of the ideal.
    const double razon = p.razon / 8;
    // Processor time of each, for a machine that others share: when it is
    // loaded, the wall time of 8 jobs says more about the load than about us.
    std::vector<double> cpu_uno, cpu_ocho;
    for (int i = 0; i < 3; ++i) {
      // g_cpu holds only the latest run, so it must be read before the next Correr.
      if (Correr(uno)) cpu_uno.push_back(g_cpu);
      if (Correr(ocho)) cpu_ocho.push_back(g_cpu);
    }
    // The last figure divides the processor time at one job by that at eight; below 1, running in
    // parallel costs extra work.
    std::printf("1,000 PCX files of 512² to QIM: %.0f ms at one job, %.0f ms at 8 jobs; "
                "8 jobs give %.2f × 8 × the one-job throughput (goal ≥ 0.7%s).\n"
                "Processor time: %.0f ms at one job, %.0f ms at 8 jobs (%.2f of the work per file "
                "at one job).\n",
                p.otro, p.nuestro, razon, razon >= 0.7 ? "" : " !", Mediana(cpu_uno), Mediana(cpu_ocho),
                Mediana(cpu_uno) / Mediana(cpu_ocho));
  }
  fs::remove_all(dir);
  return 0;
}

}  // namespace
}  // namespace imagiro::bench

int main(int argc, char** argv) {
  // atoi yields 0 for text that is not a number, which the lower bound turns into one pair.
  const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  return imagiro::bench::Principal(pares);
}

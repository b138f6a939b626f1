/*
 * Gathers the speed of every placed benchmark by round and prints them as one Markdown table,
 * followed by missed goals and errors. Rows are created first, then Anotar ties a benchmark's name
 * to a row, size and column. As runs finish, ReportRuns looks the name up and stores the speed
 * under the current round, so Ronda must be called before each round. Imprimir works out the
 * ratios at the end. The tables are statics shared by the whole program, outside the Reporte
 * object.
 */
#include "Tabla.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace imagiro::bench {

namespace {

constexpr std::size_t kColumnas = 6;

// The slowest and the fastest of some figures.
struct Rango {
  double min = 0;
  double max = 0;
};

// The first value sets both ends, so the zeros in Rango never count as figures: 5, then 3, gives 3
// to 5.
void Ampliar(std::optional<Rango>& r, double v) {
  if (!r) {
    r = Rango{v, v};
  } else {
    r->min = std::min(r->min, v);
    r->max = std::max(r->max, v);
  }
}

// Megapixels per second, by round.
using Rondas = std::map<int, double>;

// Both members can be filled, when one round succeeds and another fails.
struct Celda {
  Rondas mps;
  std::string error;
};

// The cells of a size appear when first written; the array is indexed by the numeric value of
// Columna.
struct Fila {
  std::string titulo;
  Metas metas;
  std::map<std::int32_t, std::array<Celda, kColumnas>> celdas;
};

// The row is kept as an index, not a pointer, because Filas is a vector that may move its elements
// as it grows.
struct Lugar {
  int fila;
  std::int32_t lado;
  Columna columna;
};

std::vector<Fila>& Filas() {
  static std::vector<Fila> f;
  return f;
}
std::map<std::string, Lugar>& Lugares() {
  static std::map<std::string, Lugar> l;
  return l;
}
std::map<std::int32_t, Celda>& Memcpy() {
  static std::map<std::int32_t, Celda> m;
  return m;
}

// A negative row selects the memcpy figures, held by size and shared by all rows. Missing cells
// are created here, unlike in Valor, which returns an empty result.
Celda* CeldaDe(const Lugar& l) {
  if (l.fila < 0) return &Memcpy()[l.lado];
  return &Filas()[static_cast<std::size_t>(l.fila)].celdas[l.lado][static_cast<std::size_t>(l.columna)];
}

Rondas Valor(const Fila& f, std::int32_t lado, Columna c) {
  const auto it = f.celdas.find(lado);
  if (it == f.celdas.end()) return {};
  return it->second[static_cast<std::size_t>(c)].mps;
}

std::optional<Rango> RangoDe(const Rondas& r) {
  std::optional<Rango> rango;
  for (const auto& [ronda, v] : r) Ampliar(rango, v);
  return rango;
}

// About three significant digits: 123.4 gives 123, 12.34 gives 12.3 and 1.234 gives 1.23. The
// limits are tested before rounding, so 99.96 prints as 100.0.
std::string Numero(double v) {
  char b[32];
  std::snprintf(b, sizeof b, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v);
  return b;
}

// min–max over the rounds, or one figure when they agree to the digits shown.
std::string Numero(const Rondas& r) {
  const auto v = RangoDe(r);
  if (!v) return "";
  const std::string a = Numero(v->min), b = Numero(v->max);
  // Comparing the texts rather than the numbers merges 812.3 and 812.4 into a single 812.
  return a == b ? a : a + "–" + b;
}

// The ratio of a over b in each round that measured both, min–max over the
// rounds. Marked with ! when its low end misses the goal: a lead is claimed
// only where every round shows it.
std::string Razon(const Rondas& a, const Rondas& b, double meta) {
  // Speeds of 300 and 330 over 200 and 200 give 1.50–1.65, which meets a goal of 1.5 but gets the
  // mark for a goal of 2. A round missing on either side is left out.
  std::optional<Rango> razon;
  for (const auto& [ronda, v] : a) {
    const auto otro = b.find(ronda);
    if (otro != b.end() && otro->second > 0) Ampliar(razon, v / otro->second);
  }
  if (!razon) return "";
  char bajo[16], alto[16];
  std::snprintf(bajo, sizeof bajo, "%.2f", razon->min);
  std::snprintf(alto, sizeof alto, "%.2f", razon->max);
  std::string t = bajo;
  if (t != alto) t += std::string("–") + alto;
  // The unrounded ratio is compared, so 1.499 against a goal of 1.5 prints as 1.50!. A goal of 0
  // never marks.
  if (meta > 0 && razon->min < meta) t += "!";
  return t;
}

// The fastest peer of each round.
Rondas MejorPar(const Fila& f, std::int32_t lado) {
  Rondas mejor;
  for (Par p : kPares) {
    // A new round starts at 0, so its first peer always replaces it. The winner may differ from
    // round to round, and unmeasured peers add nothing.
    for (const auto& [ronda, v] : Valor(f, lado, ColumnaDe(p))) mejor[ronda] = std::max(mejor[ronda], v);
  }
  return mejor;
}

// Same order as the first five values of Columna, since Imprimir casts the index to that type.
// Memcpy has no heading here because it gets a row of its own.
const char* kCabeceras[] = {"ours", "Qt", "stb", "Magick++", "giflib"};

}  // namespace

Columna ColumnaDe(Par p) {
  switch (p) {
    case Par::Qt: return Columna::Qt;
    case Par::Stb: return Columna::Stb;
    case Par::Magick: return Columna::Magick;
    case Par::Giflib: return Columna::Giflib;
  }
  return Columna::Nuestro;
}

int AnadirFila(std::string titulo, Metas metas) {
  Filas().push_back({std::move(titulo), metas, {}});
  return static_cast<int>(Filas().size()) - 1;
}

// The name must equal the function_name that the library reports, or the run finds no place in the
// table. Repeating a name replaces its earlier place.
void Anotar(const std::string& nombre, int fila, std::int32_t lado, Columna columna) {
  Lugares()[nombre] = {fila, lado, columna};
}

void Pixeles(benchmark::State& s, std::int32_t lado) {
  // This is what makes the library produce items_per_second, which ReportRuns reads. Widening
  // comes before the products, as 32 iterations at 8192² already reach 2^31.
  s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations()) * lado * lado);
}

void Reporte::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& r : runs) {
    // Aggregates such as means and medians are skipped; only plain runs fill the table.
    if (r.run_type != Run::RT_Iteration) continue;
    const auto l = Lugares().find(r.run_name.function_name);
    if (l == Lugares().end()) continue;
    Celda* c = CeldaDe(l->second);
    if (r.error_occurred) {
      c->error = r.error_message;
      continue;
    }
    const auto it = r.counters.find("items_per_second");
    // A second run of the same name in one round overwrites the first.
    if (it != r.counters.end()) c->mps[ronda_] = it->second.value / 1e6;
  }
  ConsoleReporter::ReportRuns(runs);
}

void Reporte::Imprimir() const {
  std::printf("\nMegapixels per second, min–max over %d rounds, each a run of every case in turn;\n"
              "/best: ours over the fastest peer of the same round; /memcpy: ours over a memcpy of the\n"
              "decoded bytes in the same round; each ratio min–max over the rounds, and ! marks one whose\n"
              "low end is below its goal; 8192/512: our speed at 8192² over that at 512² (1 is linear time).\n\n"
              "| format and operation |", rondas_);
  for (std::int32_t lado : kLados) {
    for (const char* c : kCabeceras) std::printf(" %d² %s |", lado, c);
    std::printf(" %d² /best | %d² /memcpy |", lado, lado);
  }
  std::printf(" 8192/512 |\n|---|");
  // Seven columns per size, five speeds and two ratios, plus 8192/512 make 29; the title's column
  // is already printed.
  for (std::size_t i = 0; i < std::size(kLados) * 7 + 1; ++i) std::printf("---:|");
  std::printf("\n");

  std::vector<std::string> fallos;
  for (const Fila& f : Filas()) {
    std::printf("| %s |", f.titulo.c_str());
    for (std::int32_t lado : kLados) {
      const auto nuestro = Valor(f, lado, Columna::Nuestro);
      for (std::size_t c = 0; c < std::size(kCabeceras); ++c) {
        std::printf(" %s |", Numero(Valor(f, lado, static_cast<Columna>(c))).c_str());
      }
      const auto mejor = MejorPar(f, lado);
      const Rondas copia = Memcpy()[lado].mps;
      const std::string a_mejor = Razon(nuestro, mejor, f.metas.mejor_par);
      // Shown only for rows with a memcpy goal, whereas the ratio to the best peer appears
      // whenever both were measured.
      const std::string a_copia = f.metas.memcpy > 0 ? Razon(nuestro, copia, f.metas.memcpy) : "";
      // Has no column in the table; it is computed only to find misses against giflib.
      const std::string a_giflib = Razon(nuestro, Valor(f, lado, Columna::Giflib), f.metas.giflib);
      std::printf(" %s | %s |", a_mejor.c_str(), a_copia.c_str());
      const std::string donde = f.titulo + " at " + std::to_string(lado) + "²";
      // The trailing mark from Razon is the only sign of a miss, so its format and these three
      // tests must change together.
      if (a_mejor.ends_with('!')) fallos.push_back(donde + ": " + a_mejor + " of the best peer");
      if (a_copia.ends_with('!')) fallos.push_back(donde + ": " + a_copia + " of memcpy");
      if (a_giflib.ends_with('!')) fallos.push_back(donde + ": " + a_giflib + " of giflib");
    }
    std::printf(" %s |\n", Razon(Valor(f, 8192, Columna::Nuestro), Valor(f, 512, Columna::Nuestro), 0).c_str());
  }
  std::printf("| memcpy |");
  for (std::int32_t lado : kLados) std::printf(" %s | | | | | | |", Numero(Memcpy()[lado].mps).c_str());
  std::printf(" |\n\nGoals: ours at least 1.5 × giflib (GIF), 2 × the best peer (PCX), ahead of every peer\n"
              "(BMP, GIF, TGA, PNG), within 1.1 × of the best peer (JPEG, whose peers use libjpeg-turbo too),\n"
              "0.4 × memcpy (QIM, PIC, BMP 8, TGA 1).\n");
  // An unmeasured ratio is an empty text and cannot count as a miss, hence "measured".
  std::printf(fallos.empty() ? "Every goal measured is met.\n" : "Missed:\n");
  for (const std::string& s : fallos) std::printf("  %s\n", s.c_str());
  for (const Fila& f : Filas()) {
    for (const auto& [lado, celdas] : f.celdas) {
      for (std::size_t c = 0; c < kColumnas; ++c) {
        if (celdas[c].error.empty()) continue;
        std::printf("Error in %s at %d², %s: %s\n", f.titulo.c_str(), lado,
                    c < std::size(kCabeceras) ? kCabeceras[c] : "memcpy", celdas[c].error.c_str());
      }
    }
  }
}

}  // namespace imagiro::bench

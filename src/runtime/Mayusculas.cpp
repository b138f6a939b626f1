#include "runtime/Mayusculas.hpp"

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>
#include <wctype.h>

#include <cerrno>
#include <cstdint>

namespace imagiro {

namespace {

// The case tables of Unicode, whatever locale the program runs in.
locale_t LocaleUnicode() {
  static const locale_t local = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return local;
}

// Bytes in the UTF-8 sequence that `b` starts; 0 when it starts none.
std::size_t Largo(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xc2 && b < 0xe0) return 2;
  if (b >= 0xe0 && b < 0xf0) return 3;
  if (b >= 0xf0 && b < 0xf5) return 4;
  return 0;
}

// The code point that starts at `i`, which moves past it; a byte that does
// not start a well-formed sequence stands for itself, above every code point.
std::uint32_t Siguiente(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const std::size_t largo = Largo(b);
  if (largo == 1) {
    ++i;
    return b;
  }
  std::uint32_t c = b & (0x7fu >> largo);
  bool bien = largo != 0 && largo <= s.size() - i;
  for (std::size_t k = 1; bien && k < largo; ++k) {
    const auto sig = static_cast<unsigned char>(s[i + k]);
    bien = (sig & 0xc0) == 0x80;
    c = (c << 6) | (sig & 0x3fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not letters.
  bien = bien && !(largo == 3 && c < 0x800) && !(largo == 4 && (c < 0x10000 || c > 0x10ffff)) &&
         !(c >= 0xd800 && c <= 0xdfff);
  if (!bien) {
    ++i;
    return 0x110000u + b;
  }
  i += largo;
  return c;
}

bool MismaLetra(std::uint32_t a, std::uint32_t b) {
  if (a == b) return true;
  if (a >= 0x110000u || b >= 0x110000u) return false;
  const locale_t local = LocaleUnicode();
  if (local == locale_t{}) {
    auto ascii = [](std::uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    return ascii(a) == ascii(b);
  }
  const auto wa = static_cast<wint_t>(a);
  const auto wb = static_cast<wint_t>(b);
  return ::towlower_l(wa, local) == ::towlower_l(wb, local) ||
         ::towupper_l(wa, local) == ::towupper_l(wb, local);
}

bool Existe(const std::string& ruta) {
  struct stat st;
  return ::lstat(ruta.c_str(), &st) == 0;
}

// The entry of `carpeta` that matches `nombre`; empty when none does.
std::string BuscarEntrada(const std::string& carpeta, const std::string& nombre) {
  DIR* dir = ::opendir(carpeta.empty() ? "." : carpeta.c_str());
  if (dir == nullptr) return {};
  std::string mejor;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view entrada = e->d_name;
    if (IgualSinMayusculas(entrada, nombre) && (mejor.empty() || entrada < mejor)) {
      mejor = entrada;
    }
  }
  ::closedir(dir);
  return mejor;
}

}  // namespace

bool IgualSinMayusculas(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (!MismaLetra(Siguiente(a, i), Siguiente(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

std::string ResolverMayusculas(const std::string& ruta) {
  struct stat st;
  if (ruta.empty() || ::stat(ruta.c_str(), &st) == 0 || errno != ENOENT) return ruta;
  std::string hecho = ruta.front() == '/' ? "/" : "";
  std::size_t inicio = 0;
  while (inicio <= ruta.size()) {
    std::size_t fin = ruta.find('/', inicio);
    if (fin == std::string::npos) fin = ruta.size();
    const std::string parte = ruta.substr(inicio, fin - inicio);
    inicio = fin + 1;
    if (parte.empty()) continue;
    const std::string carpeta = hecho;
    if (!hecho.empty() && hecho.back() != '/') hecho += '/';
    if (parte == "." || parte == ".." || Existe(hecho + parte)) {
      hecho += parte;
      continue;
    }
    const std::string entrada = BuscarEntrada(carpeta, parte);
    if (entrada.empty()) return ruta;
    hecho += entrada;
  }
  return hecho;
}

}  // namespace imagiro

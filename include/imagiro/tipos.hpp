// The types the library and its callers share: formats, colours, limits and
// errors.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>

#define IMAGIRO_API __attribute__((visibility("default")))

namespace imagiro {

enum class Formato { BMP, PIC, TGA, PCX, GIF, QIM };

// The format of a path by the extension of its last component, case
// ignored: BMP, PIC, TGA, PCX, GIF or QIM; none for any other.
IMAGIRO_API std::optional<Formato> FormatoDeRuta(std::string_view ruta);
// "BMP", "PIC", "TGA", "PCX", "GIF", "QIM".
IMAGIRO_API std::string_view NombreDeFormato(Formato formato);

struct ColorRGB {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const ColorRGB&, const ColorRGB&) = default;
};
using Paleta = std::array<ColorRGB, 256>;

inline constexpr std::int64_t kMaxLado = 65535;
inline constexpr std::int64_t kMaxPixeles = 268'435'456;

class IMAGIRO_API Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class IMAGIRO_API ErrorES : public Error {
 public:
  ErrorES(int codigo, const std::string& texto) : Error(texto), codigo_(codigo) {}
  int Codigo() const { return codigo_; }

 private:
  int codigo_;
};
class IMAGIRO_API ErrorImagen : public Error {
 public:
  using Error::Error;
};

}  // namespace imagiro

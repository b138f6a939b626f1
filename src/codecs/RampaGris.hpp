// The palette of grey pictures: entry i is grey level i.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imagiro/tipos.hpp"

namespace imagiro::codec {

inline Paleta RampaGris() {
  Paleta p{};
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto g = static_cast<std::uint8_t>(i);
    p[i] = {g, g, g};
  }
  return p;
}

}  // namespace imagiro::codec

// Little-endian numbers in byte buffers.
#pragma once

#include <cstdint>

namespace imagiro {

inline std::uint16_t LeerU16(const std::uint8_t* p) {
  // Both bytes are promoted to int, so the second can be shifted by 8 without loss: bytes 0, 5
  // give 1280.
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t LeerI16(const std::uint8_t* p) { return static_cast<std::int16_t>(LeerU16(p)); }
inline std::uint32_t LeerU32(const std::uint8_t* p) {
  // Each byte is widened first: shifted as an int, a top byte of 0x80 or more would reach the sign
  // bit.
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
inline std::int32_t LeerI32(const std::uint8_t* p) { return static_cast<std::int32_t>(LeerU32(p)); }

inline void PonerU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PonerU32(std::uint8_t* p, std::uint32_t v) {
  // The lowest byte goes first, so 1280 is stored as 0, 5, 0, 0.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PonerI32(std::uint8_t* p, std::int32_t v) { PonerU32(p, static_cast<std::uint32_t>(v)); }

}  // namespace imagiro

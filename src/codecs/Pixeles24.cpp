/*
 * Widens packed three-byte pixels into 32-bit words with the top byte set to 0xff. ExpandirBGR
 * takes the byte shuffle when both the build and the processor support it, and the scalar loop
 * otherwise.
 */
#include "codecs/Pixeles24.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define IMAGIRO_PSHUFB 1
#endif

namespace imagiro::codec {

namespace {

std::uint32_t Pixel(const std::uint8_t* p) {
  return 0xff000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

void ExpandirUno(const std::uint8_t* origen, std::uint32_t* destino, std::size_t n) {
  for (std::size_t x = 0; x < n; ++x) destino[x] = Pixel(origen + 3 * x);
}

#ifdef IMAGIRO_PSHUFB
// Four pixels at a time: 16 bytes loaded, their first 12 spread to four
// words by one byte shuffle. The loads stop 16 bytes before the end.
__attribute__((target("ssse3"))) void ExpandirDeCuatro(const std::uint8_t* origen, std::uint32_t* destino,
                                                        std::size_t n) {
  // Each -1 makes the shuffle write a zero byte, which `opaco` then turns into 0xff.
  const __m128i orden = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaco = _mm_set1_epi32(static_cast<int>(0xff000000u));
  std::size_t x = 0;
  // For n = 6 (18 bytes) this runs once, since a second load would need 12 + 16 = 28 bytes;
  // ExpandirUno does the last two pixels.
  for (; 3 * x + 16 <= 3 * n; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(origen + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destino + x), _mm_or_si128(_mm_shuffle_epi8(v, orden), opaco));
  }
  ExpandirUno(origen + 3 * x, destino + x, n - x);
}

bool ConPshufb() {
  static const bool si = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
  return si;
}
#endif

}  // namespace

void ExpandirBGR(const std::uint8_t* origen, std::uint32_t* destino, std::size_t n) {
#ifdef IMAGIRO_PSHUFB
  if (ConPshufb()) return ExpandirDeCuatro(origen, destino, n);
#endif
  ExpandirUno(origen, destino, n);
}

}  // namespace imagiro::codec

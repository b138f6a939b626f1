#include "codecs/Pixeles24.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace imagiro {
namespace {

// Every width from 0 to 40 and a long row: blue, green, red bytes become
// 0xffRRGGBB, and no byte past the row is read (the row ends its buffer,
// which the address sanitizer watches).
TEST(ExpandirBGR, EveryWidthGivesOpaqueRedGreenBlueWords) {
  std::vector<std::size_t> anchos;
  for (std::size_t n = 0; n <= 40; ++n) anchos.push_back(n);
  anchos.push_back(4099);
  for (const std::size_t n : anchos) {
    std::vector<std::uint8_t> bgr(3 * n);
    for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<std::uint8_t>(i * 37 + 11);
    std::vector<std::uint32_t> color(n + 1, 0x12345678u);
    codec::ExpandirBGR(bgr.data(), color.data(), n);
    for (std::size_t x = 0; x < n; ++x) {
      const std::uint32_t b = bgr[3 * x], g = bgr[3 * x + 1], r = bgr[3 * x + 2];
      ASSERT_EQ(color[x], 0xff000000u | r << 16 | g << 8 | b) << x << " of " << n;
    }
    EXPECT_EQ(color[n], 0x12345678u) << n;
  }
  // One pixel by hand: blue 1, green 2, red 3.
  const std::uint8_t uno[] = {1, 2, 3};
  std::uint32_t c = 0;
  codec::ExpandirBGR(uno, &c, 1);
  EXPECT_EQ(c, 0xff030201u);
}

}  // namespace
}  // namespace imagiro

// The eight EXIF orientations: how the stored picture is turned or mirrored
// to be shown upright.
#pragma once

#include "codecs/Codec.hpp"

namespace imagiro::codec {

// 1 leaves the picture as stored; 5 to 8 swap its width and height. Any
// other value is taken as 1.
Picture Orientar(Picture imagen, int orientacion);

}  // namespace imagiro::codec

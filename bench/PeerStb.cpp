#ifdef IMAGIRO_PEER_STB
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#endif

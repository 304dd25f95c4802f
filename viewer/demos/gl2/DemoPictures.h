// JPEG pictures held in the program (drawn at build time by
// tools/make_nuvra_media.py): the logo every OpenGL 2 demo overlays, the fur
// demo's background, the simple torus's colour and the displacement map.
#pragma once
#include <cstddef>

namespace demo_pictures {

extern const unsigned char kQuarvelLogoJpeg[];
extern const size_t kQuarvelLogoJpegSize;
extern const unsigned char kFurBackgroundJpeg[];
extern const size_t kFurBackgroundJpegSize;
extern const unsigned char kTorusColorJpeg[];   // 512 x 512
extern const size_t kTorusColorJpegSize;
extern const unsigned char kVtfMapJpeg[];       // 256 x 256
extern const size_t kVtfMapJpegSize;

}  // namespace demo_pictures

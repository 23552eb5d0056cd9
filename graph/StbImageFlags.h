// How stb_image is built wherever this project compiles it (the decoder, and
// the benchmark's raw reference): PNG and BMP only, from memory, with no
// floating-point or HDR paths and no failure strings, and every function
// static, so that no stbi_ name leaves the object it is built in. Define
// allocation hooks before including this, then include <stb_image.h>.
#pragma once

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS

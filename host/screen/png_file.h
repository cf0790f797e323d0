// Pictures as PNG files (8-bit RGB, through libpng).
#pragma once
#include <string>

#include "host/screen/screen_picture.h"

namespace host {

// Writes the picture to `path`: first as `path`.new, then renamed over it,
// so that a reader never sees half a file. False with *problem on failure.
bool WritePng(const std::string& path, const Picture& picture, std::string* problem);
// Reads a PNG file as 8-bit RGB (other colour types are converted).
bool ReadPng(const std::string& path, Picture* picture, std::string* problem);

}  // namespace host

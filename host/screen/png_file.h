// Pictures as PNG files (8-bit RGB, through libpng).
#pragma once
#include <string>

#include "host/screen/screen_picture.h"
#include "virtual_pc/files/fresh_file.h"

namespace host {

// Writes the picture as NAME in the folder: made afresh as NAME.new
// (vpc::FreshFile), then renamed over NAME, so that a reader never sees half
// a file and nothing is written through what was left there. False with a
// one-line *problem on failure.
bool WritePng(const vpc::HeldFolder& folder, const std::string& name, const Picture& picture,
              std::string* problem);
// The same for a path: its folder is opened for the one picture.
bool WritePng(const std::string& path, const Picture& picture, std::string* problem);
// Reads a PNG file as 8-bit RGB (other colour types are converted).
bool ReadPng(const std::string& path, Picture* picture, std::string* problem);

}  // namespace host

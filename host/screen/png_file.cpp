#include "host/screen/png_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace host {

static_assert(sizeof(Rgb) == 3, "pixels are handed to libpng as they lie");

bool WritePng(const std::string& path, const Picture& picture, std::string* problem) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  const std::string fresh = path + ".new";
  const bool written = png_image_write_to_file(&image, fresh.c_str(), 0, picture.pixels.data(),
                                               0, nullptr) != 0;
  if (!written || std::rename(fresh.c_str(), path.c_str()) != 0) {
    *problem = path + ": the picture cannot be written" +
               (written ? std::string() : std::string(": ") + image.message);
    std::remove(fresh.c_str());
    png_image_free(&image);
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, Picture* picture, std::string* problem) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    *problem = path + ": " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->pixels.assign(static_cast<size_t>(image.width) * image.height, Rgb{});
  if (png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr) == 0) {
    *problem = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace host

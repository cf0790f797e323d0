/*
 * Moves a Picture to and from PNG files through libpng's simplified png_image interface. Writing
 * encodes into a vpc::FreshFile, which is committed only after encoding, flushing and closing have
 * all succeeded. The path overload opens the folder and hands over to the folder overload.
 * Functions here report failure as false.
 */
#include "host/screen/png_file.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "virtual_pc/files/fresh_file.h"

namespace host {

static_assert(sizeof(Rgb) == 3, "pixels are handed to libpng as they lie");

bool WritePng(const vpc::HeldFolder& folder, const std::string& name, const Picture& picture,
              std::string* problem) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // Made afresh beside its name and renamed into place: never written
  // through a link, a FIFO or a device left under NAME.new.
  vpc::FreshFile fresh;
  if (!fresh.Create(folder, name, problem)) return false;
  FILE* file = fdopen(fresh.Descriptor(), "wb");
  if (file == nullptr) {
    *problem = folder.Shown(name) + ": the picture cannot be written";
    return false;
  }
  // The FILE owns the descriptor from fdopen on, and fclose closes it; a second owner would close
  // it twice.
  fresh.Release();
  // Row stride 0 tells libpng that the rows are packed, width * 3 bytes each.
  const bool written =
      png_image_write_to_stdio(&image, file, 0, picture.pixels.data(), 0, nullptr) != 0;
  // fflush comes first, since fsync reaches only what has left stdio's buffer.
  const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  // Closed even after a failed write, and before Commit.
  const bool closed = std::fclose(file) == 0;
  if (!written || !flushed || !closed) {
    *problem = folder.Shown(name) + ": the picture cannot be written" +
               (written ? std::string() : std::string(": ") + image.message);
    fresh.Abandon();
    png_image_free(&image);
    return false;
  }
  if (!fresh.Commit(problem)) return false;
  return true;
}

bool WritePng(const std::string& path, const Picture& picture, std::string* problem) {
  std::string folderPath;
  std::string name;
  vpc::SplitPath(path, &folderPath, &name);
  vpc::HeldFolder folder;
  if (!folder.Open(folderPath, true, problem)) return false;
  return WritePng(folder, name, picture, problem);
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
  // Sized before the read, as libpng fills the buffer without growing it.
  picture->pixels.assign(static_cast<size_t>(image.width) * image.height, Rgb{});
  // On failure here *picture already has its new size and may hold part of the image.
  if (png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr) == 0) {
    *problem = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace host

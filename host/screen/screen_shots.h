// PARVO_SHOTS: every screen dump of a headless run also as a picture,
// DIR/NAME.png, the screen as a VGA shows it (host/screen/screen_picture.h).
#pragma once
#include <cstdint>
#include <string>

#include "virtual_pc/files/fresh_file.h"

namespace host {

class ScreenShots {
 public:
  // Makes the folder (and its parents) and holds it by its descriptor.
  // False with a one-line *problem when it cannot be made or opened.
  bool Open(const std::string& folder, std::string* problem);
  // Whether a snap's name can be a picture's file name in the folder: not
  // empty, no "/", not "." or "..".
  static bool UsableName(const std::string& name);
  // DIR/NAME.png.
  std::string PathOf(const std::string& name) const;
  // NAME-1, NAME-2 ...: the first whose picture is not in the folder yet.
  std::string FreeName(const std::string& prefix) const;
  // Writes NAME.png, made afresh and renamed into place (never through a
  // link, FIFO or device under NAME.png.new); false with *problem when it
  // could not be written.
  bool Write(const std::string& name, const uint8_t* cells, bool monochrome,
             std::string* problem) const;

 private:
  std::string folder_;
  vpc::HeldFolder held_;
};

}  // namespace host

// PARVO_SHOTS: every screen dump of a headless run also as a picture,
// DIR/NAME.png, the screen as a VGA shows it (host/screen/screen_picture.h).
#pragma once
#include <cstdint>
#include <string>

#include "virtual_pc/files/fresh_file.h"

namespace host {

class ScreenShots {
 public:
  // Takes the folder, made (with its parents) when the first picture is
  // written: a run that takes none leaves nothing behind. False with a
  // one-line *problem when it can never be made (a file stands where it or
  // one of its parents would be). The folder is held by its descriptor from
  // the moment it is there.
  bool Open(const std::string& folder, std::string* problem);
  // Whether a snap's name can be a picture's file name in the folder: not
  // empty, no "/", not "." or "..".
  static bool UsableName(const std::string& name);
  // DIR/NAME.png.
  std::string PathOf(const std::string& name) const;
  // NAME-1, NAME-2 ...: the first whose picture is not in the folder yet.
  std::string FreeName(const std::string& prefix) const;
  // Writes NAME.png (the folder made first, if need be), made afresh and
  // renamed into place (never through a link, FIFO or device under
  // NAME.png.new); false with *problem when it could not be written.
  bool Write(const std::string& name, const uint8_t* cells, bool monochrome,
             std::string* problem) const;

 private:
  bool MakeFolder(std::string* problem) const;

  std::string folder_;
  mutable bool made_ = false;
  mutable vpc::HeldFolder held_;
};

}  // namespace host

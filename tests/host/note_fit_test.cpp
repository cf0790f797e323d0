// The note beside the PC screen on a line too short for it: the picture's
// file name, at its end, must still show, whatever its folder's length.
#include <gtest/gtest.h>

#include <string>

#include "host/terminal/note_fit.h"

namespace host {
namespace {

TEST(NoteFit, ALongNoteKeepsItsFirstWordAndItsEnd) {
  const std::string deep = "Picture /tmp/" + std::string(90, 'd') + "/parvolin-1.png";
  struct Case {
    const char* what;
    std::string note;
    size_t width;
    std::string shown;
  };
  const Case cases[] = {
      {"fits", "Picture ./parvolin-1.png", 80, "Picture ./parvolin-1.png"},
      {"fits exactly", "Picture ./parvolin-1.png", 24, "Picture ./parvolin-1.png"},
      {"a deep folder", deep, 40, "Picture ..." + std::string(14, 'd') + "/parvolin-1.png"},
      {"a first word too long to keep", "Unwritable:" + std::string(50, 'x') + " end", 20,
       "..." + std::string(13, 'x') + " end"},
      {"no word at all", std::string(30, 'y') + ".png", 10, "...yyy.png"},
      {"a line of three", deep, 3, "..."},
      {"half a character is never shown", "Picture /" + std::string(40, 'z') + "/\xC3\xA9t\xC3\xA9.png", 11,
       "...t\xC3\xA9.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shown = FitNote(c.note, c.width);
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(shown.size(), c.width);
  }
}

}  // namespace
}  // namespace host

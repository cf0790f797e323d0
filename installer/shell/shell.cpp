// Parvoset's entry: the menu program of the driver disk. It takes no
// arguments.
#include "installer/main_screen.h"
#include "installer/program_entry.h"
#include "installer/screen_toolkit.h"

int ParvosetMain(int, char**) {
  using namespace parvoset;
  SelectTextBuffer();
  ScrollClear(kAttrPlain);
  CursorShape(false);
  ScrollClear(kAttrPlain);
  RunMainTopics();
  ScrollClear(kAttrPlain);
  CursorShape(true);
  return 0;
}

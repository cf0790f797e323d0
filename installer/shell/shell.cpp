// Parvoset's entry: the menu program of the driver disk. It takes no
// arguments.
#include "installer/shell/main_screen.h"
#include "installer/shell/program_entry.h"
#include "installer/ui/screen_toolkit.h"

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

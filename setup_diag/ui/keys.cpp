/*
 * Blocks for keys; extended keys carry character 0, so arrows or F1 never end WaitForSpaceOrEsc.
 */
#include "setup_diag/ui/keys.h"

KeyCode WaitAndReadKey() {
  platform::WaitForKey();
  return platform::ReadKey();
}

void WaitForSpaceOrEsc() {
  for (;;) {
    const uint8_t character = KeyChar(WaitAndReadKey());
    if (character == kCharSpace || character == kCharEsc) return;
  }
}

// A fake PC with the colour screen chosen and filled with a pattern in which
// every cell differs from its neighbours, so that any cell a window forgets
// to restore shows.
#pragma once
#include <gtest/gtest.h>

#include "setup_diag/ui/text_screen.h"
#include "tests/ui/fake_pc.h"

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override { UseMode(3); }

  void UseMode(uint8_t mode) {
    pc.video.mode = mode;
    ChooseTextScreen(mode);
    uint8_t* memory = pc.video.Active();
    for (int i = 0; i < 2000; ++i) {
      memory[i * 2] = static_cast<uint8_t>(0x21 + i % 90);
      memory[i * 2 + 1] = static_cast<uint8_t>(0x11 + i % 7);
    }
  }

  fake_pc::FakePc pc;
};

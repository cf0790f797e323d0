/*
 * Turns configuration values into screen text. The medium, duplex, boot ROM and interrupt lookups
 * return pointers to constant strings, while the Format functions write into a buffer the caller
 * supplies. No state is kept between calls.
 */
#include "setup_diag/config/config_texts.h"

#include <cstdio>

namespace {

struct MediumTexts {
  const char* menu;
  const char* view;
  const char* setup;
};

constexpr MediumTexts kMediumTexts[] = {
    {"10 Base T, TP/CX Auto Detect", "10 BASE T, TP/CX Auto Detect",
     "10 BASE T,TP/CX Auto Detect"},
    {"10 Base T, Link Test Disabled", "10 BASE T, LinkTest Disabled",
     "10 BASE T,LinkTest Disabled"},
    {"10 Base 5", "10 BASE 5", "10 BASE 5"},
    {"10 Base 2", "10 BASE 2", "10 BASE 2"},
};

constexpr const char* kBootRomTexts[] = {"No Boot ROM", "8 Kilo-Bytes",
                                         "16 Kilo-Bytes", "32 Kilo-Bytes"};

// IRQ 2 is cascaded to IRQ 9 on an AT, so both show as one.
constexpr const char* kInterruptTexts[] = {
    "0   ", "1   ", "2/9 ", "3   ", "4   ", "5   ", "6   ", "7   ",
    "8   ", "2/9 ", "10  ", "11  ", "12  ", "13  ", "14  ", "15  "};
constexpr const char* kNoInterruptText = "    ";

const MediumTexts& TextsOf(MediumType medium) {
  // Masking with 3 keeps the index inside the four rows whatever the value; 5, for example, picks
  // row 1.
  return kMediumTexts[medium & 3];
}

}  // namespace

const char* MediumViewText(MediumType medium) { return TextsOf(medium).view; }
const char* MediumSetupText(MediumType medium) { return TextsOf(medium).setup; }
const char* MediumMenuText(MediumType medium) { return TextsOf(medium).menu; }

const char* FullDuplexText(bool enabled) {
  return enabled ? "Enabled " : "Disabled";
}

const char* BootRomText(BootRomSize size) { return kBootRomTexts[size & 3]; }

int BootRomFieldWidth(BootRomSize size) {
  return (size & 3) == NoBootRom ? kNoBootRomFieldWidth : kRomSizeFieldWidth;
}

void FormatField(const char* text, int width, char* out) {
  int i = 0;
  // Text longer than the field is cut and shorter text padded: "10 BASE 5" at width 12 gets three
  // blanks.
  for (; i < width && text[i] != '\0'; ++i) out[i] = text[i];
  for (; i < width; ++i) out[i] = ' ';
  out[width] = '\0';
}

void FormatIoBase(uint16_t ioBase, char* out) {
  // The widest value, 0xFFFF, gives "FFFF H", six characters and the terminator, which just fills
  // the seven bytes.
  std::snprintf(out, kIoBaseTextSize, "%X H", static_cast<unsigned>(ioBase));
}

const char* InterruptText(uint8_t irq) {
  return irq < 16 ? kInterruptTexts[irq] : kNoInterruptText;
}

void FormatNodeId(const BoardConfig& config, char* out) {
  const uint8_t* id = GetNodeId(config);
  // Six two-digit pairs and five blanks make 17 characters, so 18 bytes hold the terminator too.
  std::snprintf(out, kNodeIdTextSize, "%02X %02X %02X %02X %02X %02X", id[0],
                id[1], id[2], id[3], id[4], id[5]);
}

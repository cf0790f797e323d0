// Display texts of the configuration values and the formats of the values
// shown beside them. Two text sets exist for the medium: the view screen and
// the on-board diagnostics use the one with a blank after the comma, the
// set-up menu and the file confirmations the one without.
#pragma once
#include <cstdint>

#include "setup_diag/config/board_config.h"

constexpr int kMediumFieldWidth = 28;
constexpr int kFullDuplexFieldWidth = 8;
constexpr int kNoBootRomFieldWidth = 28;
constexpr int kRomSizeFieldWidth = 14;
constexpr int kInterruptTextWidth = 4;

// "10 BASE T, TP/CX Auto Detect" ...
const char* MediumViewText(MediumType medium);
// "10 BASE T,TP/CX Auto Detect" ...
const char* MediumSetupText(MediumType medium);
// The medium type menu's items: "10 Base T, TP/CX Auto Detect" ...
const char* MediumMenuText(MediumType medium);
// "Enabled " or "Disabled".
const char* FullDuplexText(bool enabled);
// "No Boot ROM", "8 Kilo-Bytes" ...
const char* BootRomText(BootRomSize size);
// 28 for "No Boot ROM", 14 for the sizes.
int BootRomFieldWidth(BootRomSize size);

// Copies `text` into out[0..width-1], padded with blanks, and terminates it
// (out holds width + 1 characters).
void FormatField(const char* text, int width, char* out);

// The I/O base in upper-case hexadecimal without leading zeros and " H"
// ("300 H"); out holds at least 7 characters.
constexpr int kIoBaseTextSize = 7;
void FormatIoBase(uint16_t ioBase, char* out);
// The four-character interrupt text: "2/9 " for IRQ 2 and 9, "11  " for 11.
// An IRQ outside 0-15 shows four blanks.
const char* InterruptText(uint8_t irq);
// "0A 1B 2C 3D 4E 5F" from image bytes 2-7; out holds at least 18 characters.
constexpr int kNodeIdTextSize = 18;
void FormatNodeId(const BoardConfig& config, char* out);

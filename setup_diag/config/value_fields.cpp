/*
 * Turns a board configuration into fixed-width text inside a window's text block: PutSetupValues
 * picks the text for each setting and PutValueField copies it in place.
 */
#include "setup_diag/config/value_fields.h"

#include "setup_diag/config/config_texts.h"

void PutValueField(char* cell, const char* text, int width) {
  int i = 0;
  for (; i < width && text[i] != '\0'; ++i) cell[i] = text[i];
  // Blanks wipe what a longer earlier value left; text beyond the width is cut.
  for (; i < width; ++i) cell[i] = ' ';
}

void PutSetupValues(char* firstCell, int columns, const BoardConfig& config) {
  const BootRomSize rom = GetBootRomSize(config);
  PutValueField(firstCell, MediumSetupText(GetMediumType(config)), kMediumFieldWidth);
  PutValueField(firstCell + columns, FullDuplexText(GetFullDuplex(config)),
                kFullDuplexFieldWidth);
  PutValueField(firstCell + 2 * columns, BootRomText(rom), BootRomFieldWidth(rom));
}

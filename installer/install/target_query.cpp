/*
 * Asks for the target directory and whether to change the two start-up files, or draws the
 * completion box when both flags are -1. The directory buffer must first go through PrepareTarget,
 * because the edit field shows its characters as they stand and expects blanks after the name. It
 * stays padded until CutTargetName ends it, which happens only after both prompts are answered. A
 * cancelled query therefore leaves the padding in place and may already have stored the first
 * answer.
 */
#include "installer/install/target_query.h"

#include <cstring>

#include "installer/ui/edit_field.h"
#include "installer/ui/keys.h"
#include "installer/ui/screen_toolkit.h"
#include "platform/platform.h"

namespace parvoset {
namespace {

enum class Answer { kYes, kNo, kCancel };

Answer AskChange(int row, int col) {
  platform::Console& console = platform::GetConsole();
  for (;;) {
    PlaceCursor(row, col);
    const ConsoleKey key = ReadConsoleKey();
    if (!key.typed) {
      if (key.value == kConEnter) return Answer::kYes;
      if (key.value == kConEsc) return Answer::kCancel;
      // Control and extended keys other than Enter and Esc count as No.
      return Answer::kNo;
    }
    uint8_t upper = key.value;
    if (upper >= 'a' && upper <= 'z') upper = static_cast<uint8_t>(upper - 'a' + 'A');
    // A wrong character is echoed too, and the next pass puts the cursor back so that the next
    // answer overwrites it.
    console.DirectOutput(upper);
    if (upper == 'Y') return Answer::kYes;
    if (upper == 'N') return Answer::kNo;
  }
}

// One change prompt; false when the user cancelled.
bool AskFlag(int16_t* flag, int row, const char* prompt, int answerCol) {
  // A zero flag skips the prompt and counts as answered; other values ask.
  if (*flag == 0) return true;
  WriteText(row, 16, prompt, kAttrPrompt);
  CursorShape(true);
  const Answer answer = AskChange(row, answerCol);
  CursorShape(false);
  if (answer == Answer::kCancel) return false;
  *flag = answer == Answer::kYes ? 1 : 0;
  return true;
}

void DrawCompletion(const char* guideName) {
  FillCells(15, 16, 3, 48, kBlank, kAttrBackground);
  WriteText(15, 16, "Installation Procedures Completed !", kAttrPrompt);
  WriteText(16, 16, "Please Refer to ", kAttrPrompt);
  WriteText(16, 32, guideName, kAttrPrompt);
  WriteText(17, 16, "Press Any Key To Continue ...", kAttrPrompt);
}

}  // namespace

void PrepareTarget(char* buffer, const char* defaultTarget) {
  std::memset(buffer, ' ', kTargetBufferLength);
  buffer[kTargetBufferLength] = '\0';
  const size_t length = std::strlen(defaultTarget);
  // No zero is copied, so the blanks after a short name survive; a longer one is cut at 40
  // characters.
  std::memcpy(buffer, defaultTarget,
              length < kTargetBufferLength ? length : kTargetBufferLength);
}

int CutTargetName(char* buffer) {
  int length = 0;
  while (length < kTargetFieldWidth && buffer[length] != ' ' &&
         buffer[length] != '\0') {
    ++length;
  }
  // With no blank in the field this writes index 30, still inside the buffer. "C:\NET" and blanks
  // give 6; a leading blank gives 0, which TargetQuery reports as false.
  buffer[length] = '\0';
  return length;
}

bool TargetQuery(char* directory, int16_t* autoexecFlag, int16_t* configFlag) {
  if (*autoexecFlag == -1 && *configFlag == -1) {
    DrawCompletion(directory);
    return true;
  }
  FillCells(10, 14, 9, 52, kBlank, kAttrBackground);
  DrawFrame(10, 14, 9, 52, kFrameDouble, true, kAttrAlertFrame);
  WriteText(11, 35, "Query", kAttrAlertFrame);
  WriteText(13, 16, "Target Directory : ", kAttrAlertFrame);
  if (!EditField(13, 35, 0, kTargetFieldWidth, directory)) return false;
  // Column 48 is the prompt's own final Y (16 + 32), so the cursor rests on the default that Enter
  // accepts.
  if (!AskFlag(autoexecFlag, 15, "AutoModify AutoExec.Bat ? (y/n) Y", 48)) {
    return false;
  }
  if (!AskFlag(configFlag, 17, "AutoModify Config.Sys ? (y/n) Y", 46)) {
    return false;
  }
  return CutTargetName(directory) > 0;
}

}  // namespace parvoset

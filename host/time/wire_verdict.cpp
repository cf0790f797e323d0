/*
 * Turns a run's pace record and loss counts into sentences for the user, in a fixed order: lag,
 * ring overflow, refused frames. The three tests are independent, so a run gives anything from no
 * line to three.
 */
#include "host/time/wire_verdict.h"

#include <cstdio>

namespace host {
namespace {

std::string Times(uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Seconds with one decimal, rounded.
std::string Seconds(vpc::Nanoseconds span) {
  // Room for any 64-bit span: the longest text, "18446744073.7", takes 14 bytes with its zero.
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(span) / 1e9);
  return text;
}

}  // namespace

std::vector<std::string> WireVerdictLines(const vpc::PaceRecord& pace, const vpc::WireLosses& losses) {
  std::vector<std::string> lines;
  if (pace.FellBehind()) {
    lines.push_back("the virtual PC fell " + std::to_string(pace.LargestLagMs()) +
                    " ms behind real time on the wire; frames lost in this test may be the "
                    "host's, not the cable's");
  }
  if (losses.overflows != 0) {
    // With one overflow at 2.34 s this reads "1 time, 2.3 s into the test"; with three, "3 times,
    // the first 2.3 s into the test".
    lines.push_back("the board's receive ring overflowed " +
                    Times(losses.overflows, "time", "times") +
                    (losses.overflows == 1 ? ", " : ", the first ") +
                    Seconds(losses.firstOverflowAfter) + " s into the test, and " +
                    Times(losses.framesMissed, "frame", "frames") +
                    " found it full; an overflow ends the test, and frames lost to it are "
                    "not the cable's");
  }
  if (losses.refused != 0) {
    lines.push_back("the segment refused " + Times(losses.refused, "frame", "frames") +
                    " the board sent (its queue to the other end was full); frames lost so are "
                    "not the cable's");
  }
  return lines;
}

}  // namespace host

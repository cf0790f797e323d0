// The stream of the /T run's log file and the writes every section uses.
// The file is written in text mode (each line feed becomes CR LF) and every
// flush also commits the data to the disk.
#pragma once
#include <cstdarg>

#include "platform/dos_stream.h"

// Open from BeginTestLog to the end of the run; null otherwise.
extern platform::DosStream* testLogStream;

// Creates the log file "K731Log" in the current directory, replacing one
// of that name; false when it cannot be created.
bool CreateTestLog();
// Closes the log; false when the close or any earlier write of the stream
// failed (the stream then stays for FailTestLog to report its error).
bool CloseTestLog();
// Writes a text; false when the stream reports an error.
bool LogText(const char* text);
// printf into the log; false when the stream reports an error.
bool LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool LogFormatV(const char* format, va_list arguments);
// Flushes with commit; false on error.
bool FlushTestLog();
// The opener of step n with its line feed, after the two empty lines that
// separate it from the section before (none before step 0).
void LogStepOpener(int step);
// The END line and its line feed.
void LogEndLine();
// Fatal error 6 with the stream's error number.
[[noreturn]] void FailTestLog();

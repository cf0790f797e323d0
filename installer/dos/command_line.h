// Running a command line through the DOS command interpreter.
#pragma once

namespace parvoset {

// Runs the command line with the interpreter COMSPEC names ("/c" and the
// line); when COMSPEC is not set or that interpreter cannot be started,
// with the first "command.com" of the PATH directories that starts. Waits
// for the command to end and ignores its result.
void RunCommandLine(const char* commandLine);

}  // namespace parvoset

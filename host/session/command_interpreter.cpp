/*
 * Plays the part of COMMAND.COM for a program on the virtual PC that runs a command line. Execute
 * first checks that the interpreter asked for maps to a regular host file, then splits the line
 * and picks by its first word: a child run or the editor, both through the CommandHost, or an
 * error text on the console. The DOS result says only whether the interpreter started; how the
 * command itself fared goes into the exit code. A refused interpreter leaves a notice that
 * TakeNotice gives out once.
 */
#include "host/session/command_interpreter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "virtual_pc/dos/virtual_dos.h"

namespace host {
namespace {

std::string Lower(std::string text) {
  // The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
  // 127 are where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The program a command word names: its last path component, lower case,
// without an extension DOS would run.
std::string ProgramName(const std::string& word) {
  std::string name = word;
  const size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  name = Lower(name);
  // One extension at most comes off: "C:\BIN\EDIT.EXE" gives "edit", "a.com.exe" gives "a.com". A
  // name that is nothing but an extension stays whole.
  for (const char* extension : {".exe", ".com", ".bat"}) {
    const size_t n = std::char_traits<char>::length(extension);
    if (name.size() > n && name.compare(name.size() - n, n, extension) == 0) {
      name.resize(name.size() - n);
      break;
    }
  }
  return name;
}

}  // namespace

// Runs of blanks and line ends yield no empty words, and quotes have no special meaning: " edit
// a.txt\r" gives "edit" and "a.txt".
std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> words;
  std::string word;
  for (char c : commandLine) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

CommandInterpreter::CommandInterpreter(vpc::Machine& machine, CommandHost& host)
    : machine_(machine), host_(host) {}

uint16_t CommandInterpreter::CheckInterpreter(const char* interpreter) {
  // The interpreter is built in; it answers to any COMMAND.COM that exists
  // on a virtual drive, as a real one would have to.
  if (interpreter == nullptr || ProgramName(interpreter) != "command" ||
      Lower(interpreter).find(".com") == std::string::npos) {
    return platform::kDosFileNotFound;
  }
  uint16_t error = platform::kDosFileNotFound;
  const std::optional<std::string> hostPath = machine_.GetDos().MapToHost(interpreter, &error);
  // A failed mapping must not come back as success, so an error left at zero becomes file not
  // found.
  if (!hostPath) return error != 0 ? error : static_cast<uint16_t>(platform::kDosFileNotFound);
  struct stat info{};
  if (stat(hostPath->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return platform::kDosFileNotFound;
  }
  return platform::kDosOk;
}

std::string CommandInterpreter::Missing(const std::string& interpreter, uint16_t error) const {
  if (ProgramName(interpreter) != "command" || Lower(interpreter).find(".com") == std::string::npos) {
    return interpreter + " is not a COMMAND.COM, the one interpreter this virtual PC has";
  }
  const bool hasDrive = interpreter.size() >= 2 && interpreter[1] == ':';
  const std::string drive =
      hasDrive ? std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(
                                    interpreter[0])))) + ":"
               : std::string("the current drive");
  if (error == platform::kDosInvalidDrive) return interpreter + ": there is no drive " + drive;
  std::string where;
  // When the path maps, the drive exists and the file is what is lacking, so the host path is
  // added to show where it was looked for.
  if (const std::optional<std::string> host = machine_.GetDos().MapToHost(interpreter.c_str())) {
    where = " (" + *host + ")";
  }
  return interpreter + " not found on " + (hasDrive ? "drive " : "") + drive + where;
}

std::string CommandInterpreter::TakeNotice() {
  if (notice_.empty() || noticeTaken_) return "";
  noticeTaken_ = true;
  return "no command interpreter: " + notice_ + ", so \"" + unranLine_ + "\" did not run";
}

void CommandInterpreter::Log(const std::string& commandLine) {
  const char* path = std::getenv("PARVO_COMMANDS");
  if (path == nullptr || *path == '\0') return;
  // Opened and closed for each command, appending, so earlier lines stay. A log that can't be
  // opened or written doesn't stop the command.
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string line = commandLine + "\n";
  const ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}

void CommandInterpreter::Say(const char* text) {
  platform::Console& console = *machine_.Services().console;
  for (const char* c = text; *c != '\0'; ++c) console.DirectOutput(static_cast<uint8_t>(*c));
}

uint16_t CommandInterpreter::Execute(const char* interpreter, const char* commandLine,
                                     uint8_t* exitCode) {
  const std::string line = commandLine != nullptr ? commandLine : "";
  const uint16_t started = CheckInterpreter(interpreter);
  if (started != platform::kDosOk) {
    // Kept for the end of the run: the program may still find an
    // interpreter along PATH, and a terminal run's screen is no place for it.
    if (notice_.empty()) {
      notice_ = Missing(interpreter != nullptr ? interpreter : "", started);
      unranLine_ = line;
    }
    return started;
  }
  // The same line has now found an interpreter, perhaps on a second try with another path, so the
  // notice no longer holds.
  if (!noticeTaken_ && line == unranLine_) {
    notice_.clear();
    unranLine_.clear();
  }
  Log(line);
  std::vector<std::string> words = SplitCommandLine(line);
  uint8_t status = 0;
  if (words.empty()) {
    status = 0;
  } else if (const std::string program = ProgramName(words[0]); program == "parvolin") {
    const std::optional<int> result =
        host_.RunChild(program, std::vector<std::string>(words.begin() + 1, words.end()));
    if (result) {
      // An exit code has one byte, so the low eight bits are kept: 130 stays 130.
      status = static_cast<uint8_t>(*result);
    } else {
      Say("Bad command or file name\r\n");
      status = 1;
    }
  } else if (program == "edit") {
    std::string hostPath;
    // Only the first argument counts; without one the editor gets an empty path.
    if (words.size() > 1) {
      const std::optional<std::string> mapped = machine_.GetDos().MapToHost(words[1].c_str());
      if (!mapped) {
        Say("Path not found\r\n");
        if (exitCode != nullptr) *exitCode = 1;
        // Still success for DOS, since the interpreter did run; the 1 in the exit code carries the
        // failure.
        return platform::kDosOk;
      }
      hostPath = *mapped;
    }
    host_.Edit(hostPath);
  } else {
    Say("Bad command or file name\r\n");
    status = 1;
  }
  if (exitCode != nullptr) *exitCode = status;
  return platform::kDosOk;
}

}  // namespace host

#include "host/session/dos_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <sstream>

#include "host/session/child_process.h"
#include "host/session/small_file.h"
#include "virtual_pc/description/printable_text.h"

namespace host {
namespace {

constexpr int kSetupFailed = 2;     // bad description, bad script, locked state
constexpr int kScriptUsedUp = 124;  // the script ended while the program waited for a key
constexpr int kPoweredOff = 130;    // the emergency key
constexpr int kMachineFailed = 3;   // the virtual PC itself failed (a host error)

// A child ended the run for its parent too (script used up, PC turned off);
// it has said so itself.
struct EndedByChild {
  ChildEnd end;
};

void WriteAll(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t done = write(fd, data, left);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    data += done;
    left -= static_cast<size_t>(done);
  }
}

std::string Lower(const char* text) {
  std::string name = text != nullptr ? text : "program";
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string OwnFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : self.parent_path().string();
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::istringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// $VISUAL, then $EDITOR (split into words, never given to a shell), then
// nano when it is installed, else vi.
std::vector<std::string> EditorCommand() {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    std::vector<std::string> words = SplitCommandLine(value);
    if (!words.empty()) return words;
  }
  return {OnPath("nano") ? "nano" : "vi"};
}

}  // namespace

DosSession::DosSession(int argc, char** argv, const char* programName, ProgramEntry entry)
    : argc_(argc), argv_(argv), self_(Lower(programName)), entry_(entry), programName_(programName) {}

DosSession::~DosSession() = default;

void DosSession::Complain(const std::string& message) const {
  // Messages carry file names and texts from outside: one line, always, and
  // nothing in it that the terminal would act on.
  WriteAll(STDERR_FILENO, self_ + ": " + vpc::PrintableText(message) + "\n");
}

bool DosSession::SetUp(int* status) {
  *status = kSetupFailed;
  // Everything that can be wrong with the set-up is found before the
  // program runs: nothing is drawn for a bad description or script.
  stateDirectory_ = StateDirectoryFromEnvironment();
  std::string problem;
  if (!MakeStateDirectory(stateDirectory_, &stateFolder_, &problem) ||
      !lock_.Acquire(stateFolder_, &problem)) {
    Complain(problem);
    return false;
  }
  stateFiles_ = std::make_unique<vpc::FileStore>(stateDirectory_, stateFolder_.Descriptor());
  const char* handover = std::getenv("PARVO_HANDOVER");
  if (handover != nullptr && std::strcmp(handover, "1") == 0 && lock_.Inherited()) {
    inherited_ = LoadHandover(*stateFiles_);
    if (!inherited_) {
      Complain(HandoverPath(stateDirectory_) + ": the parent's machine state cannot be read");
      return false;
    }
    // The user started the parent (Parvoset): its name is the run's.
    // It came through a file: shown as other outside text is.
    if (!inherited_->startedBy.empty()) {
      self_ = vpc::PrintableText(vpc::ShortText(inherited_->startedBy, 40));
    }
  }

  const char* keysPath = std::getenv("PARVO_KEYS");
  scripted_ = keysPath != nullptr && *keysPath != '\0';
  // With no terminal at all (cron, a service, a CI job) the run is headless
  // as with a script that holds no keys: what runs unattended (/?, /T)
  // runs, and a program that comes to wait for a key ends as a used-up
  // script does.
  withoutTerminal_ = !scripted_ && !terminal_.Find();
  if (!scripted_ && !withoutTerminal_) {
    std::string typeProblem;
    if (!terminal_.TypeKnown(&typeProblem)) {
      Complain(typeProblem + " (set PARVO_KEYS for a headless run)");
      return false;
    }
  }
  std::vector<ScriptItem> script;
  if (scripted_) {
    std::string text;
    if (!ReadSmallFile(keysPath, "key script", kSmallFileLimit, &text, &problem)) {
      Complain(problem);
      return false;
    }
    try {
      script = ParseKeyScript(text, keysPath);
    } catch (const KeyScriptError& e) {
      Complain(e.what());
      return false;
    }
  }

  try {
    source_ = inherited_ ? inherited_->source : SelectMachine(programName_, stateDirectory_);
    machine_ = CreateMachine(source_, stateDirectory_, stateFolder_.Descriptor());
  } catch (const std::exception& e) {
    // DescriptionError names the file, the key and the problem; the rest
    // (a hard disk that cannot be made) names its folder.
    Complain(e.what());
    return false;
  }
  // A board that cannot get on its wire would show a station waiting on
  // no wire at all: said before anything runs.
  if (const std::vector<std::string> wires = machine_->WireProblems(); !wires.empty()) {
    Complain(source_.name + ": " + wires.front());
    return false;
  }
  if (inherited_) machine_->RestoreSnapshot(inherited_->snapshot);

  if (withoutTerminal_) scripted_ = true;
  if (scripted_) {
    const char* screenPath = std::getenv("PARVO_SCREEN");
    // The run's own program starts the file afresh; a child goes on with it.
    dumps_.emplace(screenPath != nullptr ? screenPath : "", !inherited_.has_value(), self_);
    if (!dumps_->Ok()) {
      Complain(dumps_->Problem());
      return false;
    }
    if (const char* shots = std::getenv("PARVO_SHOTS"); shots != nullptr && *shots != '\0') {
      for (const ScriptItem& item : script) {
        if (item.kind == ScriptItem::Kind::kSnap && !ScreenShots::UsableName(item.name)) {
          Complain(std::string(keysPath) + ": snap:" + item.name +
                   " cannot name a picture (PARVO_SHOTS)");
          return false;
        }
      }
      std::string shotsProblem;
      if (!shots_.Open(shots, &shotsProblem)) {
        Complain(shotsProblem);
        return false;
      }
      dumps_->AlsoAsPictures(&shots_, self_);
    }
    const ScriptedDriver::Position start =
        inherited_ ? inherited_->script : ScriptedDriver::Position{};
    scriptedDriver_ = std::make_unique<ScriptedDriver>(*machine_, std::move(script), start, *dumps_);
    machine_->SetDriver(scriptedDriver_.get());
  } else {
    if (!StartRecording()) return false;
    // F12's pictures: in PARVO_SHOTS, else in the current folder.
    const char* shots = std::getenv("PARVO_SHOTS");
    std::string shotsProblem;
    if (!shots_.Open(shots != nullptr && *shots != '\0' ? shots : ".", &shotsProblem)) {
      Complain(shotsProblem);
      return false;
    }
    interactiveDriver_ = std::make_unique<InteractiveDriver>(
        *machine_, terminal_, recorder_.IsOpen() ? &recorder_ : nullptr);
    interactiveDriver_->TakePictures(&shots_, self_);
    machine_->SetDriver(interactiveDriver_.get());
  }
  interpreter_ = std::make_unique<CommandInterpreter>(*machine_, *this);
  machine_->SetCommands(interpreter_.get());
  return true;
}

bool DosSession::StartRecording() {
  const char* path = std::getenv("PARVO_RECORD");
  if (path == nullptr || *path == '\0') return true;
  // A program started by another goes on with its parent's recording.
  std::string problem;
  if (!recorder_.Open(path, inherited_.has_value(), &problem)) {
    Complain(problem);
    return false;
  }
  if (inherited_) return true;
  std::string command = self_;
  for (int i = 1; i < argc_; ++i) command += std::string(" ") + argv_[i];
  std::error_code error;
  const std::string machine =
      source_.name == kBuiltInMachineName
          ? source_.name
          : std::filesystem::absolute(source_.name, error).lexically_normal().string();
  recorder_.Comment("Keys of a " + self_ + " run in the terminal; PARVO_KEYS replays them.");
  recorder_.Comment("machine: " + machine);
  recorder_.Comment("command: " + command);
  return true;
}

int DosSession::Run() {
  int status = 0;
  if (!SetUp(&status)) return status;
  return RunEntry();
}

int DosSession::RunEntry() {
  machine_->Bind();
  int status = 0;
  ChildEnd end = ChildEnd::kExited;
  try {
    status = entry_(argc_, argv_);
  } catch (const vpc::ProcessExit& exit) {
    status = exit.status;
  } catch (const ScriptUsedUp&) {
    status = kScriptUsedUp;
    end = ChildEnd::kScriptUsedUp;
    Complain(withoutTerminal_
                 ? "there is no terminal and no key script (PARVO_KEYS), and the program "
                   "waits for a key"
                 : "the key script is used up and the program waits for a key");
  } catch (const PoweredOff&) {
    status = kPoweredOff;
    end = ChildEnd::kPoweredOff;
  } catch (const EndedByChild& child) {
    end = child.end;
    status = end == ChildEnd::kScriptUsedUp ? kScriptUsedUp : kPoweredOff;
  } catch (const std::exception& e) {
    terminal_.Close();
    Complain(std::string("the virtual PC failed: ") + e.what());
    return kMachineFailed;
  }
  if (end == ChildEnd::kExited) {
    // The run ends with the program that started it; a child's end is only a
    // step of the run.
    if (scripted_ && !inherited_) dumps_->Write("exit", machine_->Screen(), machine_->Monochrome());
    if (interactiveDriver_ && terminal_.IsOpen()) interactiveDriver_->Present();
  }
  terminal_.Close();
  if (const std::string notice = interpreter_->TakeNotice(); !notice.empty()) Complain(notice);
  // A busy host must not pass for a faulty wire. (A child's lag comes back
  // with the machine's state; the run's own program tells it.)
  if (!inherited_ && machine_->Pace().FellBehind()) {
    Complain("the virtual PC fell " +
             std::to_string(machine_->Pace().largestLag / vpc::kMillisecond) +
             " ms behind real time on the wire; frames lost in this test may be the host's, "
             "not the cable's");
  }
  if (!recorder_.Close()) Complain(std::string(std::getenv("PARVO_RECORD")) + ": cannot be written");
  // A capture that lost frames (a full disk) must not pass for a whole
  // one: said, and the run does not end as a success. (A child's board
  // reports its own.)
  if (const std::vector<std::string> lost = machine_->LostCaptures(); !lost.empty()) {
    for (const std::string& line : lost) Complain(line);
    if (status == 0) status = kMachineFailed;
  }
  if (end == ChildEnd::kPoweredOff && !inherited_) Complain("the virtual PC was turned off");
  WriteAll(STDOUT_FILENO, machine_->StandardOutput());
  if (inherited_) {
    // Hand the machine back to the parent as this program left it.
    Handover back;
    back.startedBy = self_;
    back.source = source_;
    back.snapshot = machine_->SaveSnapshot();
    if (scriptedDriver_) back.script = scriptedDriver_->Where();
    back.end = end;
    back.status = status;
    try {
      SaveHandover(*stateFiles_, back);
    } catch (const std::exception& e) {
      Complain(e.what());
      return kMachineFailed;
    }
  }
  return status;
}

std::optional<int> DosSession::RunChild(const std::string& program,
                                        const std::vector<std::string>& arguments) {
  const std::string binary = OwnFolder() + "/" + program;
  if (access(binary.c_str(), X_OK) != 0) return std::nullopt;
  Handover out;
  out.startedBy = self_;
  out.source = source_;
  out.snapshot = machine_->SaveSnapshot();
  if (scriptedDriver_) out.script = scriptedDriver_->Where();
  SaveHandover(*stateFiles_, out);

  ChildRequest request;
  request.file = binary;
  // The command line is DOS's, whatever it holds: "--" keeps a "--help"
  // in it from being taken for the host's option.
  request.arguments = {binary, "--"};
  request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
  request.environment = {"PARVO_HANDOVER=1",
                         "PARVO_LOCK_FD=" + std::to_string(lock_.Descriptor())};
  // The one program that shares the lock: it runs on this virtual PC.
  request.keepDescriptor = lock_.Descriptor();
  request.terminalLent = !scripted_;
  recorder_.Flush();
  terminal_.Suspend();
  int endedBy = 0;
  const int status = RunChildProgram(request, &endedBy);
  terminal_.Resume();
  // Killed, the child could not hand the machine back or say anything
  // itself: the run goes on from where this program stood, and says why.
  if (endedBy != 0) {
    const char* name = strsignal(endedBy);
    Complain(program + " was ended by signal " + std::to_string(endedBy) +
             (name != nullptr ? std::string(" (") + name + ")" : std::string()) +
             "; the virtual PC goes on as it was before " + program + " started");
  }

  std::optional<Handover> back = LoadHandover(*stateFiles_);
  if (back && back->end != ChildEnd::kRunning) {
    machine_->RestoreSnapshot(back->snapshot);
    if (scriptedDriver_) scriptedDriver_->MoveTo(back->script);
  }
  if (interactiveDriver_) interactiveDriver_->Resync();
  if (back && (back->end == ChildEnd::kScriptUsedUp || back->end == ChildEnd::kPoweredOff)) {
    throw EndedByChild{back->end};
  }
  if (status < 0) return std::nullopt;
  return status;
}

void DosSession::Edit(const std::string& hostPath) {
  // A headless run has nobody to type into an editor.
  if (scripted_) return;
  ChildRequest request;
  request.arguments = EditorCommand();
  request.file = request.arguments[0];
  if (!hostPath.empty()) request.arguments.push_back(hostPath);
  request.searchPath = true;
  request.terminalLent = true;
  terminal_.Suspend();
  // The editor works on the terminal even when our standard output goes to a
  // file or a pipe.
  request.terminalFd = terminal_.OwnDescriptor();
  RunChildProgram(request);
  terminal_.Resume();
  if (interactiveDriver_) interactiveDriver_->Resync();
}

}  // namespace host

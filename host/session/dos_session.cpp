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
#include "host/time/wire_verdict.h"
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

DosSession::DosSession(int argc, char** argv, const char* programName, ProgramEntry entry,
                       RunSettings settings)
    : argc_(argc),
      argv_(argv),
      self_(Lower(programName)),
      entry_(entry),
      programName_(programName),
      settings_(std::move(settings)) {}

DosSession::~DosSession() = default;

void DosSession::Complain(const std::string& message) const {
  // Messages carry file names and texts from outside: one line, always, and
  // nothing in it that the terminal would act on.
  WriteAll(STDERR_FILENO, self_ + ": " + vpc::PrintableText(message) + "\n");
}

bool DosSession::SetUp() {
  // Nothing is drawn for a bad description or script.
  std::vector<ScriptItem> script;
  if (!TakeStateDirectory() || !AdoptTheParentsMachine() || !ChooseTheDriver() ||
      !ReadTheKeyScript(&script) || !BuildTheMachine()) {
    return false;
  }
  if (scripted_ ? !StartScriptedRun(std::move(script)) : !StartTerminalRun()) return false;
  interpreter_ = std::make_unique<CommandInterpreter>(*machine_, *this, settings_.commands);
  machine_->SetCommands(interpreter_.get());
  return true;
}

bool DosSession::TakeStateDirectory() {
  stateDirectory_ = ChooseStateDirectory(settings_.state);
  std::string problem;
  if (!MakeStateDirectory(stateDirectory_, &stateFolder_, &problem) ||
      !lock_.Acquire(stateFolder_, settings_.lockFd, &problem)) {
    Complain(problem);
    return false;
  }
  stateFiles_ = std::make_unique<vpc::FileStore>(stateDirectory_, stateFolder_.Descriptor());
  return true;
}

// A program started by another on the same virtual PC goes on with the
// machine as its parent left it.
bool DosSession::AdoptTheParentsMachine() {
  if (!settings_.handedOver || !lock_.Inherited()) return true;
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
  return true;
}

bool DosSession::ChooseTheDriver() {
  scripted_ = !settings_.keys.empty();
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
  if (withoutTerminal_) scripted_ = true;
  return true;
}

bool DosSession::ReadTheKeyScript(std::vector<ScriptItem>* script) {
  if (settings_.keys.empty()) return true;
  const char* keysPath = settings_.keys.c_str();
  std::string text;
  std::string problem;
  if (!ReadSmallFile(keysPath, "key script", kSmallFileLimit, &text, &problem)) {
    Complain(problem);
    return false;
  }
  try {
    *script = ParseKeyScript(text, keysPath);
  } catch (const KeyScriptError& e) {
    Complain(e.what());
    return false;
  }
  return true;
}

bool DosSession::BuildTheMachine() {
  try {
    source_ = inherited_ ? inherited_->source
                         : SelectMachine(programName_, settings_.machine, stateDirectory_,
                                         stateFolder_.Descriptor());
    machine_ = CreateMachine(source_, stateDirectory_, stateFolder_.Descriptor());
    if (inherited_) machine_->RestoreSnapshot(inherited_->snapshot);
  } catch (const std::exception& e) {
    // DescriptionError names the file, the key and the problem; RefusedState
    // the record of the parent's machine that is damaged; the rest (a hard
    // disk that cannot be made) names its folder.
    Complain(e.what());
    return false;
  }
  // A board that cannot get on its wire would show a station waiting on
  // no wire at all: said before anything runs.
  if (const std::vector<std::string> wires = machine_->WireProblems(); !wires.empty()) {
    Complain(source_.name + ": " + wires.front());
    return false;
  }
  return true;
}

bool DosSession::StartScriptedRun(std::vector<ScriptItem> script) {
  // The run's own program starts the file afresh; a child goes on with it.
  dumps_.emplace(settings_.screen, !inherited_.has_value(), self_);
  if (!dumps_->Ok()) {
    Complain(dumps_->Problem());
    return false;
  }
  if (!settings_.shots.empty()) {
    for (const ScriptItem& item : script) {
      if (item.kind == ScriptItem::Kind::kSnap && !ScreenShots::UsableName(item.name)) {
        Complain(settings_.keys + ": snap:" + item.name + " cannot name a picture (PARVO_SHOTS)");
        return false;
      }
    }
    std::string shotsProblem;
    if (!shots_.Open(settings_.shots, &shotsProblem)) {
      Complain(shotsProblem);
      return false;
    }
    dumps_->AlsoAsPictures(&shots_, self_);
  }
  const ScriptedDriver::Position start =
      inherited_ ? inherited_->script : ScriptedDriver::Position{};
  scriptedDriver_ = std::make_unique<ScriptedDriver>(*machine_, std::move(script), start, *dumps_);
  machine_->SetDriver(scriptedDriver_.get());
  return true;
}

bool DosSession::StartTerminalRun() {
  if (!StartRecording()) return false;
  // F12's pictures: in PARVO_SHOTS, else in the current folder.
  std::string shotsProblem;
  if (!shots_.Open(settings_.shots.empty() ? "." : settings_.shots, &shotsProblem)) {
    Complain(shotsProblem);
    return false;
  }
  interactiveDriver_ = std::make_unique<InteractiveDriver>(
      *machine_, terminal_, recorder_.IsOpen() ? &recorder_ : nullptr);
  interactiveDriver_->TakePictures(&shots_, self_);
  machine_->SetDriver(interactiveDriver_.get());
  return true;
}

bool DosSession::StartRecording() {
  if (settings_.record.empty()) return true;
  // A program started by another goes on with its parent's recording.
  std::string problem;
  if (!recorder_.Open(settings_.record, inherited_.has_value(), &problem)) {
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
  if (!SetUp()) return kSetupFailed;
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
  SendWaitingFrames();
  if (end == ChildEnd::kExited) {
    // The run ends with the program that started it; a child's end is only a
    // step of the run.
    if (scripted_ && !inherited_) dumps_->Write("exit", machine_->Screen(), machine_->Monochrome());
    if (interactiveDriver_ && terminal_.IsOpen()) interactiveDriver_->Present();
  }
  terminal_.Close();
  if (const std::string notice = interpreter_->TakeNotice(); !notice.empty()) Complain(notice);
  // A busy host must not pass for a faulty wire. (A child's lag and its
  // board's losses come back with the machine's state; the run's own
  // program tells them.)
  if (!inherited_) {
    for (const std::string& line : WireVerdictLines(machine_->Pace(), machine_->LossesOnWire())) {
      Complain(line);
    }
  }
  if (!recorder_.Close()) Complain(settings_.record + ": cannot be written");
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
  SendWaitingFrames();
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

void DosSession::SendWaitingFrames() {
  // The frames the board has sent leave at their end, and are counted (a
  // segment that refused one is said) before anything else happens.
  if (scriptedDriver_) scriptedDriver_->SendWaitingFrames();
  if (interactiveDriver_) interactiveDriver_->SendWaitingFrames();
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

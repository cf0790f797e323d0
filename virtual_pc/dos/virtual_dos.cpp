// Skeleton: every call fails until the implementation lands.
#include "virtual_pc/dos/virtual_dos.h"

namespace vpc {

using namespace platform;

VirtualDos::VirtualDos(const std::map<char, std::string>&, const std::string&,
                       std::vector<std::string> environment)
    : environment_(std::move(environment)) {}
VirtualDos::~VirtualDos() = default;

std::optional<std::string> VirtualDos::MapToHost(const char*,
                                                 uint16_t* error) const {
  if (error) *error = kDosPathNotFound;
  return std::nullopt;
}
std::string VirtualDos::CurrentPath() const { return "C:\\"; }
uint16_t VirtualDos::Create(const char*, uint8_t, DosHandle*) { return kDosAccessDenied; }
uint16_t VirtualDos::Open(const char*, uint8_t, DosHandle*) { return kDosFileNotFound; }
uint16_t VirtualDos::Close(DosHandle) { return kDosInvalidHandle; }
uint16_t VirtualDos::Read(DosHandle, void*, uint16_t, uint16_t* done) { *done = 0; return kDosInvalidHandle; }
uint16_t VirtualDos::Write(DosHandle, const void*, uint16_t, uint16_t* done) { *done = 0; return kDosInvalidHandle; }
uint16_t VirtualDos::Seek(DosHandle, uint8_t, int32_t, uint32_t*) { return kDosInvalidHandle; }
uint16_t VirtualDos::Commit(DosHandle) { return kDosInvalidHandle; }
uint16_t VirtualDos::FindFirst(const char*, uint8_t, FindData*) { return kDosFileNotFound; }
uint16_t VirtualDos::FindNext(FindData*) { return kDosNoMoreFiles; }
uint16_t VirtualDos::MakeDirectory(const char*) { return kDosAccessDenied; }
uint16_t VirtualDos::RemoveDirectory(const char*) { return kDosPathNotFound; }
uint16_t VirtualDos::ChangeDirectory(const char*) { return kDosPathNotFound; }
uint16_t VirtualDos::Delete(const char*) { return kDosFileNotFound; }
uint16_t VirtualDos::Rename(const char*, const char*) { return kDosFileNotFound; }
uint8_t VirtualDos::GetCurrentDrive() { return 2; }
uint16_t VirtualDos::SetCurrentDrive(uint8_t) { return kDosInvalidDrive; }
uint16_t VirtualDos::GetCurrentDirectory(uint8_t, char* buffer) { buffer[0] = 0; return kDosOk; }
const char* VirtualDos::GetEnvironment(const char*) { return nullptr; }
void VirtualDos::SaveTo(Snapshot&) const {}
void VirtualDos::RestoreFrom(const Snapshot&) {}

}  // namespace vpc

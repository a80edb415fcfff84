/*
 * Answers DOS file-system calls with fixed values and never touches the host's files. Searches
 * find nothing, path translations come back empty, and the calls that return nothing leave their
 * list arguments as they were. Only the two drive-letter results depend on a member, current_.
 */
#include "console/dos.h"

namespace tessaly {

// First version: the interface only; the host file-system services follow.
bool ParseDriveOption(const std::string&, DriveMount&, std::string& message) {
  // Only message is written; the DriveMount argument stays as the caller passed it.
  message = "--drive is not supported yet";
  return false;
}
std::string ErrorText(int) {
  return "Undefined error";
}
int ErrnoToDosError(int) {
  return doserr::kOther;
}
int HostErrorToDosError(int err, const std::string&) {
  // The path plays no part, so every err ends as doserr::kOther.
  return ErrnoToDosError(err);
}

Dos::Dos(const std::string&, const std::vector<DriveMount>&) {}
int Dos::FileExists(const std::string&) {
  return 0;
}
int Dos::CountFiles(const std::string&) {
  return 0;
}
int Dos::CountDirs(const std::string&) {
  return 0;
}
void Dos::ListFiles(StringArray&) {}
void Dos::ListDirs(StringArray&) {}
std::vector<std::string> Dos::FindFiles(const std::string&) {
  return {};
}
std::vector<std::string> Dos::FindDirs(const std::string&) {
  return {};
}
void Dos::ChangeDir(const std::string&) {}
std::string Dos::CurrentDir(const std::string&) {
  return "\\";
}
int Dos::CurrentDrive() {
  // A character code, not an index: current_ counts from 0 for A, so 2 gives 67, 'C'.
  return 'A' + current_;
}
void Dos::ChangeDrive(const std::string&) {}
int Dos::LastDrive() {
  return 'A' + current_;
}
int Dos::DosVersion() {
  return 622;
}
void Dos::Equipment(int& disketteDrives, int& printers, int& serialPorts) const {
  disketteDrives = 0;
  printers = 1;
  serialPorts = 0;
}
int Dos::PrinterReady(int) const {
  return 0;
}
std::string Dos::HostPath(const std::string&, int*) const {
  return "";
}
std::string Dos::DosPath(const std::string&) const {
  return "";
}
std::vector<char> Dos::MountedDrives() const {
  return {};
}
std::string Dos::DriveHostDir(char) const {
  return "";
}

}  // namespace tessaly

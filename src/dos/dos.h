// DOS drives, directories and wildcard searches presented over the host file system.
//
// Drive letters are mounted on host directories. By default C: is the parent of the start
// directory (so the start directory is C:\NAME\) and Z: is "/"; mounts given to the constructor
// (from --drive X=DIR) override or add letters. A DOS path ("C:\SHOWS\X.SPT", "/" accepted as a
// separator too) maps to a host path: the drive's directory, then each component matched
// case-blind against the entries that exist (an exact match wins); a component that does not
// exist keeps the spelling typed. "." and ".." are resolved on the DOS path, never above the
// drive's root; symbolic links are followed like any directory.
//
// Every operation records one error number (0: success) instead of failing loudly; callers read
// it with DosErrorFlag / DosErrorCode and show ErrorText. All operations except DosErrorFlag,
// DosErrorCode, ErrorText, Equipment, PrinterReady and the path-mapping helpers reset it first.
#pragma once
#include <string>
#include <vector>

#include "console/strings.h"

namespace tessaly {

// One drive letter mounted on a host directory.
struct DriveMount {
  char letter = 0;      // 'A'..'Z' (a lower-case letter is accepted)
  std::string hostDir;  // an existing directory; relative paths are taken from the process's
};

// Parses the argument of --drive, "X=DIR" (letter either case). False with a message when
// malformed; the directory itself is checked when the Dos object is built.
bool ParseDriveOption(const std::string& arg, DriveMount& mount, std::string& message);

// Error numbers of the message table that callers test for by name.
namespace doserr {
constexpr int kNone = 0;
constexpr int kDeviceFault = 25;
constexpr int kFileNotFound = 53;
constexpr int kDeviceIoError = 57;
constexpr int kFileAlreadyExists = 58;
constexpr int kDiskFull = 61;
constexpr int kBadFilename = 64;
constexpr int kWriteProtect = 70;
constexpr int kDriveNotReady = 71;
constexpr int kAccessDenied = 75;
constexpr int kPathNotFound = 76;
constexpr int kInvalidDrive = 77;
constexpr int kTooManyHandles = 78;
constexpr int kInvalidParameter = 82;
constexpr int kBufferTooSmall = 83;
constexpr int kOther = 127;
}  // namespace doserr

// The message of an error number ("Undefined error" for numbers without one; 128 and above
// count as 127).
std::string ErrorText(int number);

// Maps a host errno to an error number: ENOENT 53, ENOTDIR 76, EACCES/EPERM/EISDIR 75,
// EROFS 70, ENOSPC/EDQUOT/EFBIG 61, EMFILE/ENFILE 78, ENAMETOOLONG 64, EIO 57, EEXIST 58, EXDEV 74,
// EBADF 52, ENOMEM 7, ENOMEDIUM 71, EMEDIUMTYPE 72, ENODEV/ENXIO 68, ETXTBSY 86, anything else
// 127.
int ErrnoToDosError(int err);
// The same for a failed operation on hostPath, telling a missing file (53) from a missing
// directory on the way to it (76).
int HostErrorToDosError(int err, const std::string& hostPath);
// The message for a failed operation on hostPath, as row 25 shows it: the message of its error
// number, except that a file that would pass the file-size limit (EFBIG, ulimit -f) says "File
// too large", not the "Disk is full" of its number, which would send the user looking for room.
std::string HostErrorText(int err, const std::string& hostPath);

// DOS wildcard match of one name, case-blind: "?" one character (or none at the end of the name
// or before its dot), "*" any run. A name without a dot matches "X.*" and "X." as it matches X,
// so "*.*" is every name.
bool WildcardMatch(const std::string& pattern, const std::string& name);

class Dos {
 public:
  // startDir: the host directory the program was started in. mounts: the --drive list, applied
  // in order over the defaults. Check StartupError() before using the object.
  explicit Dos(const std::string& startDir, const std::vector<DriveMount>& mounts = {});

  // "" when the drives and the start directory are usable, else a message for the user (a
  // mount that is not a directory, a start directory outside every drive, ...).
  const std::string& StartupError() const { return startupError_; }

  // Error state.
  int DosErrorFlag() const { return error_ != 0 ? -1 : 0; }
  int DosErrorCode() const { return error_; }
  static std::string ErrorText(int number) { return tessaly::ErrorText(number); }

  // Searches: spec = optional drive, optional directory and a name with * and ?. Files are
  // every entry that is not a directory (hidden dot files, read-only and system files count);
  // "." and ".." are never counted or listed. FileExists returns -1 or 0.
  int FileExists(const std::string& spec);
  int CountFiles(const std::string& spec);
  int CountDirs(const std::string& spec);
  // Listing arrays: element 0 holds the file spec; element k receives the k-th name. A name of up
  // to 12 characters overwrites the first 12 characters of the element, blank-padded; a longer name
  // replaces the whole element (so the element is the real name). An element shorter than 12
  // characters stops the listing with 83; more names than elements stop at the last element;
  // no match at all is 53. Names come in byte order of their host spelling.
  void ListFiles(StringArray& listing);
  void ListDirs(StringArray& listing);
  // The real host names of the same searches, in the same order as the listing arrays.
  std::vector<std::string> FindFiles(const std::string& spec);
  std::vector<std::string> FindDirs(const std::string& spec);

  // Directories and drives. Drive arguments are strings whose first letter (either case)
  // names the drive; an empty string is the current drive for CurrentDir.
  void ChangeDir(const std::string& path);
  std::string CurrentDir(const std::string& drive);  // "\SHOWS" upper case; "\" root; "" fail
  int CurrentDrive();                                // 67 for C:
  void ChangeDrive(const std::string& drive);        // 82 for "", 77 when not mounted
  int LastDrive();

  // System.
  int DosVersion();                                                            // 622
  void Equipment(int& disketteDrives, int& printers, int& serialPorts) const;  // 0, 1, 0
  // -1 when printer 1 is asked for and the printer command can be found (on PATH, or as a
  // path to an executable), else 0.
  int PrinterReady(int printer) const;
  void SetPrinterCommand(const std::string& command) { printerCommand_ = command; }
  const std::string& PrinterCommand() const { return printerCommand_; }
  // The program of the printer command (its first word); "" when the command is empty.
  std::string PrinterProgram() const;

  // Path mapping for the file operations of other parts; these leave the error state alone.
  // The host path of a DOS file or directory name (relative names from the current drive and
  // directory); "" when it cannot be mapped, with the reason in *error (64 bad name, 77 drive).
  std::string HostPath(const std::string& dosPath, int* error = nullptr) const;
  // The DOS path "C:\Shows\x.spt" (host spelling, not upper-cased) of a host path, or "" when
  // it lies outside every mounted drive. The most specific drive wins, then the current one.
  std::string DosPath(const std::string& hostPath) const;
  // Mounted drive letters in order ('C', 'Z', ...) and the host directory of one ("" if none).
  std::vector<char> MountedDrives() const;
  std::string DriveHostDir(char letter) const;

 private:
  struct Drive {
    std::string hostDir;           // canonical, no trailing "/" except for the root "/"
    std::vector<std::string> cwd;  // current directory, host spellings of its components
  };
  struct Resolved {
    int drive = 0;  // index 0..25
    std::vector<std::string> components;
    std::string last;  // the final component, unresolved (the search pattern)
  };
  enum class Kind { kFiles, kDirs };

  bool Mounted(int drive) const;
  // Splits a DOS path into its drive and components ("." and ".." resolved); with splitLast
  // the text after the last separator is kept apart in last. Returns an error number.
  int ParsePath(const std::string& dosPath, bool splitLast, Resolved& out) const;
  // Replaces each component by the spelling of the entry it names (exact, else case-blind)
  // and returns the host path.
  std::string MatchComponents(int drive, std::vector<std::string>& components) const;
  int Search(const std::string& spec, Kind kind, std::vector<std::string>& names) const;
  int CountMatches(const std::string& spec, Kind kind);
  void List(StringArray& listing, Kind kind);

  // A case-blind match made by reading a directory, kept for as long as the directory reads
  // the same: the same directory (device, inode) with the same change times, on a file system
  // whose times are sure to show a change made after the read. A start resolves the script's
  // directory several times.
  struct MatchMemo {
    std::string dir, typed;  // the host directory and the component as asked for
    std::string found;       // the component as resolved
    bool exists = false;     // found names an entry of dir
    unsigned long long device = 0, inode = 0;
    long long ctimeNs = 0, mtimeNs = 0;
  };
  // The resolved spelling of typed in dir from a memo still good, else nullptr.
  const MatchMemo* FindMemo(const std::string& dir, const std::string& typed) const;

  Drive drives_[26];
  mutable std::vector<MatchMemo> memos_;  // the latest first, a few of them
  int current_ = 2;                       // C:
  int error_ = 0;
  std::string startupError_;
  std::string printerCommand_ = "lp";
};

}  // namespace tessaly

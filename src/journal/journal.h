// The journal of a script's unsaved changes and the recovery files it leaves: where they go, how
// they are written so that no crash, kill or power cut leaves half of one, who owns the one in
// use, and which ones a start finds. Everything here works on host paths and bytes; the shell
// maps DOS paths and asks the user.
//
// The journal of SCRIPT is the file SCRIPT.SAV, a script a user can open: the script's text and
// nothing else. Its owner (the process keeping it, and whether that process still runs) is in
// the hidden file .SCRIPT.SAV.owner beside it, which the owner holds locked while it lives; its
// time is the file's own modification time. An older recovery file that was not this run's is
// kept as SCRIPT.SAV.1 (then .2, ...) before a new journal takes the name.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessaly {

constexpr char kJournalSuffix[] = ".SAV";

// The places for the journal of the script at scriptHost, best first: beside the script, then
// $XDG_STATE_HOME/tessaly, ~/.local/state/tessaly and /tmp, named there after the script and a
// short hash of its directory (so that two scripts of one name in two directories keep apart).
std::vector<std::string> JournalPlaces(const std::string& scriptHost);

// The first of the program's state directories ($XDG_STATE_HOME/tessaly, else
// ~/.local/state/tessaly) that is there or could be made, for the user alone; "" when none.
std::string MadeStateDir();

// The owner file of the journal at path.
std::string OwnerFileOf(const std::string& journalPath);

// Who keeps the journal at a path: the process id its owner file names (0 when there is none or
// it cannot be read) and whether that process still holds it.
struct JournalOwner {
  int pid = 0;
  bool alive = false;
};
JournalOwner OwnerOf(const std::string& journalPath);

// A recovery file found for a script.
struct RecoveryFile {
  std::string path;                      // host path
  int64_t seconds = 0, nanoseconds = 0;  // when it was last written
  JournalOwner owner;
};

// Every recovery file of the script in its places (SCRIPT.SAV and SCRIPT.SAV.N, the fallback
// names likewise), newest first. Only regular files of this user count; a link, anything else
// or another user's file in such a place is left alone.
std::vector<RecoveryFile> FindRecoveryFiles(const std::string& scriptHost);

// The points of an atomic write where a test may stop it.
enum class WriteStage { kFlushed, kRenamed };
using WriteProbe = std::function<void(WriteStage)>;

// Writes bytes to path so that whoever looks (after a crash, a kill or a power cut included)
// finds the old file or the new one, whole: a temporary file in the same directory is written,
// flushed to disk, renamed over path, and the directory is flushed. The new file is for its
// owner alone (0600). A link or anything but a regular file at path is refused. False with the
// reason in why; the old file is then as it was and the temporary file is gone.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& why,
                         const WriteProbe& probe = nullptr);

// How many lines of one text the other lacks, or the other way round, whichever is more: what
// a question about a recovery file says of it (a line changed counts once, as does one added).
int LinesDiffering(const std::vector<std::string>& a, const std::vector<std::string>& b);

// The text of errno err as a user reads it, for a file.
std::string FileErrorText(int err);

// The journal of one script, kept by this process.
class Journal {
 public:
  explicit Journal(std::string scriptHost);
  // Lets the journal's files be (they hold this run's unsaved work) and gives up the owner lock.
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  const std::string& scriptHost() const { return scriptHost_; }
  // Where the last good write went; "" before the first.
  const std::string& path() const { return path_; }

  // Writes bytes as the journal. The first place that takes it is used: one whose owner is
  // another live process is passed over, and a recovery file found there that is not this run's
  // (nor adopted) is first kept under the first free numbered name. On a failure the journal
  // written last stays as it was, the next place is tried, and false comes back with the reason
  // in why when none took it.
  bool Write(const std::string& bytes, std::string& why, const WriteProbe& probe = nullptr);
  // A recovery file the user took as the script's text: the journal may write over it, and
  // removes it with its own files once that text is safe elsewhere.
  void Adopt(const std::string& recoveryPath);
  // The changes were saved or discarded: every file this journal wrote (and an adopted one) goes.
  void Remove();

 private:
  struct Claim {
    std::string path;
    int lockFd = -1;
  };
  // Takes the place for this process: its owner file locked and written, an older recovery
  // file there kept aside. False with why.
  bool ClaimPlace(const std::string& place, Claim& claim, std::string& why);
  void Release(Claim& claim, bool removeFiles);

  std::string scriptHost_;
  std::vector<std::string> places_;
  std::vector<Claim> claims_;  // places this run has written, the last one in use
  std::string path_;
  std::string adopted_;
};

}  // namespace tessaly

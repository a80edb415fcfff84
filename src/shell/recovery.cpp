// The journal of unsaved changes while the program waits, the recovery file written when the
// terminal goes away, and the questions a start asks about what an earlier run left.
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/keys.h"
#include "console/strings.h"
#include "journal/journal.h"
#include "shell/script_file.h"
#include "shell/shell.h"

namespace tessaly {
namespace {

// How long ago `then` was, on a clock that starts again at midnight.
int64_t MsSince(int64_t now, int64_t then) {
  return ((now - then) % kMsPerDay + kMsPerDay) % kMsPerDay;
}

std::string WhenText(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm local;
  char text[32] = "an unknown time";
  if (localtime_r(&t, &local)) strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// A text's lines as the question counts them: the empty ones at its end are none.
std::vector<std::string> TextLines(const std::string& bytes) {
  std::vector<std::string> lines = SplitScriptText(bytes);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The last component of a DOS path, short enough for a question on one line.
std::string NameForQuestion(const std::string& dosPath) {
  const size_t cut = dosPath.find_last_of("\\/:");
  std::string name = cut == std::string::npos ? dosPath : dosPath.substr(cut + 1);
  if (name.size() > 24) name = name.substr(0, 21) + "...";
  return name;
}

void RemoveRecoveryFile(const std::string& path) {
  unlink(path.c_str());
  unlink(OwnerFileOf(path).c_str());
}

// How often a wait looks whether the journal's thread is done with its write.
constexpr int kWriteLookMs = 20;

}  // namespace

// One write at a time: the loop hands it over and goes on; the thread writes and says how it
// went. Signals stay with the loop's thread, which waits on the terminal.
struct Shell::JournalThread {
  std::mutex mutex;
  std::condition_variable cv;
  bool busy = false, done = false, stop = false;
  Journal* journal = nullptr;
  std::string bytes, why, path;
  bool ok = false;
  std::thread thread;

  JournalThread() {
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    thread = std::thread([this] { Run(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  ~JournalThread() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    cv.notify_all();
    thread.join();
  }
  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      cv.wait(lock, [this] { return stop || (busy && !done); });
      if (busy && !done) {
        Journal* j = journal;
        const std::string text = std::move(bytes);
        lock.unlock();
        std::string reason;
        const bool written = j->Write(text, reason);
        const std::string where = j->path();
        lock.lock();
        ok = written;
        why = reason;
        path = where;
        done = true;
        cv.notify_all();
        continue;
      }
      if (stop) return;
    }
  }
};

std::string Shell::ScriptBytes() const {
  const int last = LastNonEmpty(state_.ScriptLines, kScriptMaxLines);
  return JoinScriptText(state_.ScriptLines, 1, std::min(last + 1, kScriptMaxLines));
}

Journal* Shell::ScriptJournal() {
  AwaitJournalWrite();  // the thread may be writing through the journal in use
  const std::string host = HostPath(state_.ScriptPath);
  if (host.empty()) return nullptr;
  if (!journal_ || journal_->scriptHost() != host) {
    // Another script: the journal of the last one stays as it is (its changes were saved or
    // given up on purpose, which removed it, or it holds them still).
    journal_ = std::make_unique<Journal>(host);
    journalWritten_ = false;
  }
  return journal_.get();
}

void Shell::NoteKeyForJournal(const std::string& key) {
  if (journalDueFrom_ < 0) journalDueFrom_ = con_.NowMs();
  if (key.size() == 1) ++typedSinceJournal_;
  // A paste brings much at once: it is kept at the next wait.
  if (key == ExtKey(scan::Paste)) typedSinceJournal_ += kJournalKeys;
}

void Shell::TakeJournalOutcome(bool ok, const std::string& why, const std::string& path,
                               int64_t nowMs) {
  if (ok) {
    journalWritten_ = true;
    if (protection_ == Protection::kUnprotected) {
      ShowStatusMessage("Unsaved changes are kept again, in " + path);
      con_.Flush();
    }
    protection_ = Protection::kProtected;
    return;
  }
  if (protection_ != Protection::kUnprotected) {
    ShowStatusMessage("Unsaved changes are NOT kept on disk (" + why + "): save soon");
    con_.Flush();
  }
  protection_ = Protection::kUnprotected;
  if (journalDueFrom_ < 0) journalDueFrom_ = nowMs;  // tried again after the delay
}

void Shell::AwaitJournalWrite() {
  if (!journalThread_) return;
  JournalThread& t = *journalThread_;
  std::unique_lock<std::mutex> lock(t.mutex);
  if (!t.busy) return;
  t.cv.wait(lock, [&] { return t.done; });
  t.busy = false;
  const bool ok = t.ok;
  const std::string why = t.why, path = t.path;
  lock.unlock();
  if (ok) journaled_ = std::move(writing_);
  TakeJournalOutcome(ok, why, path, con_.NowMs());
}

int Shell::JournalIdle(int64_t nowMs) {
  // Before a script is open (the title screen) there is nothing to keep.
  if (!options_.journal || state_.ScriptPath.empty()) return InputSource::kForever;
  // Another program takes the terminal (the DOS shell, DOSBox, the player): whatever is not in
  // the journal yet goes there now.
  const bool atOnce = nowMs == Console::kIdleTaskNow;
  if (atOnce) nowMs = con_.NowMs();
  if (journalThread_) {
    bool writing;
    {
      std::lock_guard<std::mutex> lock(journalThread_->mutex);
      writing = journalThread_->busy && !journalThread_->done;
    }
    if (writing && !atOnce) return kWriteLookMs;
    AwaitJournalWrite();
  }
  const ScriptLines& lines = state_.ScriptLines;
  const auto behind = [&] { return journalWritten_ ? !journaled_.Same(lines) : ScriptChanged(); };
  if (journalDueFrom_ < 0) {
    // No key was seen since the last look, but a command or the mouse may have changed the
    // script: one look at it, made only while the program waits.
    if (!behind()) return InputSource::kForever;
    journalDueFrom_ = nowMs;
  }
  const int64_t waited = MsSince(nowMs, journalDueFrom_);
  if (!atOnce && waited < kJournalDelayMs && typedSinceJournal_ < kJournalKeys)
    return static_cast<int>(kJournalDelayMs - waited);
  journalDueFrom_ = -1;
  typedSinceJournal_ = 0;
  if (!behind()) return InputSource::kForever;
  if (!ScriptChanged()) {
    // Undone back to the text on disk: nothing is left to keep.
    DropJournal();
    return InputSource::kForever;
  }
  Journal* journal = ScriptJournal();
  if (!journal) {
    TakeJournalOutcome(false, "the script's path names no file", "", nowMs);
    return kJournalDelayMs;
  }
  if (options_.journalThread && !atOnce) {
    if (!journalThread_) journalThread_ = std::make_shared<JournalThread>();
    writing_ = lines;
    {
      std::lock_guard<std::mutex> lock(journalThread_->mutex);
      journalThread_->journal = journal;
      journalThread_->bytes = ScriptBytes();
      journalThread_->busy = true;
      journalThread_->done = false;
    }
    journalThread_->cv.notify_all();
    return kWriteLookMs;
  }
  std::string why;
  const bool ok = journal->Write(ScriptBytes(), why);
  if (ok) journaled_ = lines;
  TakeJournalOutcome(ok, why, journal->path(), nowMs);
  return ok ? InputSource::kForever : kJournalDelayMs;
}

void Shell::DropJournal() {
  AwaitJournalWrite();
  if (journal_) journal_->Remove();
  journalWritten_ = false;
  journalDueFrom_ = -1;
  typedSinceJournal_ = 0;
  protection_ = Protection::kUnknown;
}

std::string Shell::RecoveryFileFor(const std::string& scriptPath) {
  if (scriptPath.empty()) return "";
  const std::string host = HostPath(scriptPath);
  if (host.empty()) return "";
  const std::vector<RecoveryFile> found = FindRecoveryFiles(host);
  if (found.empty()) return "";
  if (found.front().path == host + kJournalSuffix) return scriptPath + kJournalSuffix;
  return found.front().path;
}

std::string Shell::WriteRecoveryFile(std::string* error) {
  ShellState& s = state_;
  AwaitJournalWrite();
  if (!ScriptChanged()) {
    DropJournal();  // one left from changes undone since it was written
    return "";
  }
  if (s.ScriptPath.empty()) return "";
  const std::string host = HostPath(s.ScriptPath);
  const std::string beside = HostPath(s.ScriptPath + kJournalSuffix);
  Journal* journal = host.empty() || beside.empty() ? nullptr : ScriptJournal();
  if (!journal) {
    if (error) *error = "no place for a recovery file beside " + s.ScriptPath;
    return "";
  }
  std::string why;
  if (!journal->Write(ScriptBytes(), why)) {
    if (error) *error = why;
    return "";
  }
  journaled_ = s.ScriptLines;
  journalWritten_ = true;
  if (journal->path() == host + kJournalSuffix) return s.ScriptPath + kJournalSuffix;
  if (error) *error = why;
  return journal->path();
}

bool Shell::ConfirmNoOtherEditor(bool atStart) {
  const std::string host = HostPath(state_.ScriptPath);
  if (host.empty()) return true;
  for (const std::string& place : JournalPlaces(host)) {
    const JournalOwner owner = OwnerOf(place);
    if (!owner.alive || owner.pid == getpid()) continue;
    const std::string who = owner.pid > 0 ? " (process " + std::to_string(owner.pid) + ")" : "";
    return Ask("Another Tessaly" + who + " is editing " + NameForQuestion(state_.ScriptPath) + ".",
               "Edit anyway", atStart ? "Quit" : "Cancel") == 1;
  }
  return true;
}

void Shell::OfferRecovery() {
  ShellState& s = state_;
  const std::string host = HostPath(s.ScriptPath);
  if (host.empty()) return;
  const std::vector<std::string> currentLines = TextLines(ScriptBytes());
  for (const RecoveryFile& f : FindRecoveryFiles(host)) {
    if (f.owner.alive) continue;  // the journal of a Tessaly still editing the script
    std::string bytes;
    if (!ReadHostFile(f.path, bytes, nullptr, kReadMaxBytes, /*followLinks=*/false)) continue;
    const std::vector<std::string> lines = TextLines(bytes);
    if (lines == currentLines) {
      // The script holds all of it: nothing would be recovered.
      RemoveRecoveryFile(f.path);
      continue;
    }
    const int differ = LinesDiffering(currentLines, lines);
    const std::string message = NameForQuestion(s.ScriptPath) + ": unsaved changes of " +
                                WhenText(f.seconds) + ", " + std::to_string(differ) +
                                (differ == 1 ? " line differs." : " lines differ.");
    const int choice = Ask(message, "Recover", "Discard", "Later");
    if (choice == 2) {
      RemoveRecoveryFile(f.path);
      continue;
    }
    if (choice == 3) continue;  // Later: this one stays; the next older one is asked about
    if (choice != 1) return;    // Escape: this one and the older ones stay
    // The recovered text is the script now, changed and not saved; the file stays until the
    // journal holds the text or the script is saved.
    s.ScriptLines = MakeScriptLines();
    bool textAfter = false;
    SplitScriptTextInto(bytes, kScriptMaxLines, s.ScriptLines.Raw().data() + 1, &textAfter);
    s.EditorState.lastLine = static_cast<int16_t>(LastNonEmpty(s.ScriptLines, kScriptMaxLines));
    history_.Reset();
    if (Journal* journal = ScriptJournal()) journal->Adopt(f.path);
    journalWritten_ = false;
    return;
  }
}

}  // namespace tessaly

// Host programs: finding one on PATH, running one in this process's place, and running one as a
// child and waiting for it (the player, the printer, the command shell, a DOS player's emulator).
//
// Nothing here knows the screen: a caller that must keep an eye on the user or on a termination
// request while a program runs passes a check that the wait calls now and then.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tessaly {

// Where execvp would find program: a name with a slash is taken as it stands, any other is
// looked up in the directories of searchPath (a colon-separated list as $PATH is; an empty entry
// is the current directory). The path of an executable regular file, or "" when there is none.
std::string FindProgram(const std::string& program, const std::string& searchPath);
// The same in $PATH (or the usual directories when it is not set).
std::string FindProgram(const std::string& program);

// Replaces this process with argv (argv[0] found as FindProgram finds it). Returns only when
// that could not be done, with errno set.
void ExecProgram(const std::vector<std::string>& argv);

// How a waited-for program ended.
struct ProgramResult {
  int startError = 0;    // errno when it could not be started; nothing else is set then
  int status = 0;        // its wait status (see Exited, Signal)
  bool gaveUp = false;   // the caller's check ended the wait; the program was stopped
  int inputError = 0;    // errno when its standard input could not be written whole
  std::string said;      // the first line it wrote on its standard error (RunWithInput)
  std::string lastSaid;  // the last line it wrote there: where most programs put their reason

  bool Started() const { return startError == 0; }
  // The exit status, or -1 when it did not exit normally.
  int ExitStatus() const;
  // The signal that ended it, or 0.
  int Signal() const;
  bool Succeeded() const { return Started() && !gaveUp && ExitStatus() == 0 && inputError == 0; }
};

// Called again and again while a program is waited for (at least every few tenths of a
// second). True: stop waiting; the program is ended (see RunWithInput). It may also throw; the
// program is ended first, then the exception goes on.
using WaitCheck = std::function<bool()>;

// Settings added to the environment a child gets: each "NAME=value" replaces that name's entry.
using EnvAdditions = std::vector<std::string>;

// Runs argv on this program's terminal, in this process group, and waits for it to end. While
// it runs the terminal's interrupt and quit keys are its own, not this program's. When check
// asks to stop (or throws) it gets SIGTERM, and SIGKILL a second later if it is still there.
// With an output descriptor (not -1) its standard output and error go there instead of the
// terminal; its standard input stays the terminal.
ProgramResult RunInteractive(const std::vector<std::string>& argv, const EnvAdditions& env = {},
                             const WaitCheck& check = {}, int output = -1);

// Runs argv in a process group of its own with input on its standard input, its standard output
// discarded and the first line of its standard error kept, and waits for it. When check asks
// to stop (or throws) the group gets SIGTERM, and SIGKILL a second later if it is still there.
// A program that stops reading early is no fault of the writer: inputError is set, no signal
// reaches this program.
ProgramResult RunWithInput(const std::vector<std::string>& argv, const std::string& input,
                           const WaitCheck& check = {}, const EnvAdditions& env = {});

// Standard input made while the program takes it (a sound rendered as it plays).
class InputFeed {
 public:
  virtual ~InputFeed() = default;
  // Appends up to maxBytes of what comes next to out. False when nothing more comes: the
  // program's standard input is closed once it has taken what it was given. True with nothing
  // appended: nothing yet; WaitFd, when it is not -1, becomes readable when there is.
  virtual bool More(std::string& out, size_t maxBytes) = 0;
  virtual int WaitFd() const { return -1; }
};

// RunWithInput with the input taken from feed as the program reads it.
ProgramResult RunWithFeed(const std::vector<std::string>& argv, InputFeed& feed,
                          const WaitCheck& check = {}, const EnvAdditions& env = {});

// The runners as values, so that a caller can be handed other ones (tests).
using ExecRunner = std::function<void(const std::vector<std::string>&)>;
using InteractiveRunner = std::function<ProgramResult(
    const std::vector<std::string>&, const EnvAdditions&, const WaitCheck&, int output)>;
using InputRunner = std::function<ProgramResult(const std::vector<std::string>&, const std::string&,
                                                const WaitCheck&, const EnvAdditions&)>;

// The ways a shell starts host programs; tests put their own in.
struct ProgramRunners {
  ExecRunner exec = ExecProgram;
  InteractiveRunner interactive = RunInteractive;
  InputRunner withInput = RunWithInput;
};

}  // namespace tessaly

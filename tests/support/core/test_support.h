// Helpers of every test, without Qt: temporary folders, fixture files, whole-file reads and writes,
// running commands, and running a check as an unprivileged user (root ignores file permissions).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace jet::testing {

using Bytes = std::vector<std::uint8_t>;

// A fixture file, named by its path below the fixture folder ("jet4/adox_jet4.mdb").
std::filesystem::path FixturePath(const std::string& relative);

// A temporary folder, removed with everything in it, even after a test took its permissions
// away. `fast` puts it in memory when the system has a memory file system: for tests that
// commit thousands of times and check only the format.
class TempFolder {
 public:
  explicit TempFolder(bool fast = false);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // A writable copy of a fixture (the fixtures themselves are read-only).
  std::filesystem::path CopyOf(const std::string& fixture) const;

 private:
  std::filesystem::path path_;
};

Bytes ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);

// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

// Runs `check` in a child process as user nobody when we are root, so that file permissions
// bite; the child's gtest failures are reported as its exit status.
void RunUnprivileged(const std::function<void()>& check);

// Output of a shell command; `status` gets its wait status (-1 when it could not start).
std::string RunCommand(const std::string& command, int& status);

// A text quoted for the shell.
std::string ShellQuote(const std::string& text);

struct CommandResult {
  int exit_code;
  std::string out;
};

// Runs a program with its arguments, stdout captured, stderr passed through to the test log.
CommandResult RunProgram(const std::vector<std::string>& args);

}  // namespace jet::testing

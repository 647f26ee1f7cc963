/*
 * Gives tests scratch folders, byte-level file access and child processes. A TempFolder makes its
 * directory when constructed and deletes it when destroyed, so paths taken from it hold only while
 * it lives. RunProgram quotes its arguments with ShellQuote, lets RunCommand capture stdout
 * through a pipe, and turns the wait status into an exit code.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

namespace jet::testing {

std::filesystem::path FixturePath(const std::string& relative) {
  return std::filesystem::path(LUCKYDRAW_TEST_FIXTURES) / relative;
}

TempFolder::TempFolder(bool fast) {
  std::random_device random;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  if (fast && std::filesystem::is_directory("/dev/shm")) base = "/dev/shm";
  // The process id and a random number keep folders apart, both between test processes running at
  // once and within one process.
  path_ = base / ("luckydraw-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // Both calls take an error code because a destructor must not throw. Owner rights come back
  // first: without write and search permission the entries could not be deleted.
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::CopyOf(const std::string& fixture) const {
  const std::filesystem::path source = FixturePath(fixture);
  const std::filesystem::path target = path_ / source.filename();
  std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(
      target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  return target;
}

Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void RunUnprivileged(const std::function<void()>& check) {
  if (::geteuid() != 0) {
    check();
    return;
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, since a process that has given up root may no longer change it. The
    // child leaves by _exit, which skips destructors, so its copies of TempFolder objects do not
    // delete folders the parent still uses.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    check();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged check crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged check failed (see above)";
}

std::string RunCommand(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  std::array<char, 65536> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    output.append(buffer.data(), n);
  status = ::pclose(pipe);
  return output;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the text, adds an escaped quote
  // and reopens it: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

CommandResult RunProgram(const std::vector<std::string>& args) {
  std::string command;
  for (const std::string& arg : args) command += ShellQuote(arg) + " ";
  int status = 0;
  CommandResult result{-1, RunCommand(command, status)};
  // The code stays -1 when the shell could not start or a signal ended it; a program the shell
  // cannot find gives 127.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

}  // namespace jet::testing

// A child process that holds an exclusive lock on a path, for tests of locks across processes.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "os/lock.h"

namespace os::testing {

// Takes the lock on `path` in a child process and keeps it until killed.
class LockHolderProcess {
 public:
  explicit LockHolderProcess(const std::filesystem::path& path) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const ExclusiveLock lock(path);
      const char state = lock.held() ? 'h' : 'n';
      (void)!::write(ready[1], &state, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char state = 0;
    held_ = pid_ > 0 && ::read(ready[0], &state, 1) == 1 && state == 'h';
    ::close(ready[0]);
  }
  ~LockHolderProcess() { Kill(); }
  LockHolderProcess(const LockHolderProcess&) = delete;
  LockHolderProcess& operator=(const LockHolderProcess&) = delete;

  bool held() const { return held_; }
  // Ends the holder the hard way: no destructor of its runs.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

}  // namespace os::testing

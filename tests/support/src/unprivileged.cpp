/*
 * Runs a check in a forked child, without root's rights, and returns its result through the exit
 * code.
 */
#include "test_support/unprivileged.h"

#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

int RunAsNobody(const std::function<int()>& check) {
  const pid_t child = ::fork();
  if (child == 0) {
    // The group changes first, because setgid needs the root rights that setuid gives up. If
    // either fails, the child exits with 99 without running the check.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace test_support

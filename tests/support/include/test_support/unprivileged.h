// Checks that must run without root's power over file permissions.
#pragma once

#include <functional>

namespace test_support {

// Runs `check` in a child process, as the unprivileged user "nobody" when we are root; returns
// the child's exit code (the value `check` returned), or -1 when it did not exit normally.
int RunAsNobody(const std::function<int()>& check);

}  // namespace test_support

/*
 * Runs child processes to completion and measures them, and supplies the median and the temporary
 * folders that the benchmarks share. RunProcess can capture a child's standard output, in which
 * PrintedPeakMib then finds the peak memory the child printed about itself. A ScratchFolder owns
 * its directory and deletes it with all its contents when it goes out of scope.
 */
#include "process_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

extern char** environ;

namespace bench {

ProcessRun RunProcess(const std::vector<std::string>& args, std::string* output) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int pipe_ends[2] = {-1, -1};
  if (output != nullptr && ::pipe(pipe_ends) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  ProcessRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (output != nullptr) {
    ::close(pipe_ends[1]);
    // The output is drained before the wait, because a child facing a full pipe would block and
    // never exit. End of file comes only once this process's write end is closed too.
    if (spawned == 0) {
      char chunk[4096];
      for (ssize_t n; (n = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
        output->append(chunk, n);
    }
    ::close(pipe_ends[0]);
  }
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  // wait4 reports the resource usage of this one child, not of all children so far.
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  run.cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
  run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

double PrintedPeakMib(const std::string& output) {
  const std::size_t at = output.find("peak_kib=");
  if (at == std::string::npos) return 0;
  // 9 is the length of "peak_kib=".
  return std::strtod(output.c_str() + at + 9, nullptr) / 1024.0;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // 1, 3, 8 gives 3; 1, 3, 5, 8 gives 4.
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

ScratchFolder::ScratchFolder(const std::string& name, bool in_memory) {
  namespace fs = std::filesystem;
  const fs::path base =
      in_memory && fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::random_device random;
  const fs::path folder =
      base / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  fs::create_directories(folder);
  path_ = folder.string();
}

ScratchFolder::~ScratchFolder() {
  // An error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace bench

// Running whole processes for the benchmarks: wall time, CPU time and peak memory of one run,
// and the median of several.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ProcessRun {
  double wall_ms = 0;
  double cpu_ms = 0;       // user and system
  bool succeeded = false;  // exited with 0
};

// Runs `args` (args[0] looked up in PATH) and waits for it. Its output goes to `output` when
// given, else it is thrown away.
ProcessRun RunProcess(const std::vector<std::string>& args, std::string* output = nullptr);

// The peak resident memory in MiB that a program of ours printed as "peak_kib=N", or 0. (The
// kernel's own figure for a child counts the parent's memory too when the child was spawned.)
double PrintedPeakMib(const std::string& output);

double Median(std::vector<double> values);

// A folder of its own under the system's temporary folder (or /dev/shm when `in_memory` and the
// system has it), removed with its content when the object goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name, bool in_memory = false);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace bench

// The draw program's start-up as the operator sees it: whole processes of the built `draw` under
// a private Xvfb, for ticket counts N = 10 and N = 2,147,483,647 with none, 100,000 and 1,000,000
// stored winners (distinct numbers drawn from 1 to 2,147,483,647). For each start:
//   window painted   from process start until the window shows its number panel on screen;
//   until idle       from process start until the process last used the processor before it
//                    stayed idle for half a second;
//   CPU until idle   processor time of all its threads by then;
//   resident, peak   its resident memory at idle, and the most it ever held.
// Medians of interleaved runs, each case against N = 10 with none stored.
// Usage: bench_draw_start_up [runs]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "jet/database.h"
#include "process_run.h"
#include "winners_file.h"

// Spawn starts from this inherited environment and filters it for each child.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The largest signed 32-bit value. It serves twice: as the big ticket count, and as the upper
// bound of the numbers given to MakeWinnersFile.
constexpr std::int64_t kLargestCount = 2'147'483'647;
// DrawWindowPainted recognises the draw window by exactly this width and height and skips all
// others, so both must follow the program's real window size.
constexpr int kWindowWidth = 1366;
constexpr int kWindowHeight = 768;
// A point of the number panel (client coordinates), which is pure red once the window is painted.
constexpr int kPanelX = 386;
// Both offsets are added to the window's origin: a window at (100, 50) is sampled at screen pixel
// (486, 176).
constexpr int kPanelY = 126;
// How long the processor counter must stand still before a start counts as settled. The wait
// itself is not part of the reported idle time.
constexpr auto kIdleAfter = std::chrono::milliseconds(500);
constexpr auto kGiveUpAfter = std::chrono::seconds(60);

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

fs::path OwnFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Returns the child's pid, or -1 if it could not be started. A bare name such as "Xvfb" is looked
// up on PATH, while a name with a slash is used as a path. Entries in extra_env take the place of
// inherited ones.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env,
            const posix_spawn_file_actions_t* actions) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Qt settings from the operator's own desktop could change the window's size or scale, and the
    // size check and panel pixel would then no longer match.
    bool replaced = name == "QT_QPA_PLATFORM" || name == "QT_SCALE_FACTOR" ||
                    name == "QT_FONT_DPI" || name == "QT_QPA_PLATFORMTHEME";
    for (const std::string& extra : extra_env) {
      // Names are compared up to the '=': an extra "DISPLAY=:99" drops the inherited DISPLAY
      // entry, so the child sees one value and not two.
      replaced = replaced || extra.substr(0, extra.find('=')) == name;
    }
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> argv;
  std::vector<char*> envp;
  // These pointers reach into args and env, so neither may change until the spawn call has
  // returned. The casts only satisfy its signature; the strings are not written to.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// Waiting after the kill reaps the child, so no zombie is left behind. Call it only for a child
// that has not been waited for yet, or the pid may no longer be its own.
void Stop(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// A private X server, ended with the object.
class XServer {
 public:
  // Xvfb picks a free display itself and reports the number through a pipe, so runs do not collide
  // with other servers. On failure root_ stays 0, which is what ok() tests.
  XServer() {
    int ends[2];
    if (::pipe(ends) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The pipe is made without close-on-exec, so the child inherits the write end under the same
    // descriptor number that -displayfd names.
    pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", "1920x1080x24",
                  "-nolisten", "tcp", "-noreset"},
                 {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    // With this process's copy of the write end closed, the read below sees end of file if Xvfb
    // exits early, instead of blocking for good. An answer of "99" and a newline becomes display
    // ":99".
    std::string number;
    char c = 0;
    while (pid_ > 0 && ::read(ends[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ends[0]);
    if (!number.empty()) display_ = ":" + number;
    if (!display_.empty()) connection_ = xcb_connect(display_.c_str(), nullptr);
    // xcb_connect reports failure through the connection's error state rather than by returning
    // null, so that state is checked before the setup data is used.
    if (connection_ != nullptr && xcb_connection_has_error(connection_) == 0) {
      root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
  }
  // The client leaves before its server is stopped. SIGTERM lets Xvfb shut down in its own way,
  // and the wait reaps it.
  ~XServer() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // A copy would disconnect the same connection and signal the same pid a second time.
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const { return root_ != 0; }
  const std::string& display() const { return display_; }

  // Whether a mapped top-level window of the draw window's size shows the panel's red.
  bool DrawWindowPainted() {
    // Replies from xcb are allocated with malloc and belong to the caller, hence std::free as the
    // deleter. The children array below points into this reply, so it must outlive the loop.
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr), &std::free);
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
          xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, children[i]), nullptr),
          &std::free);
      // A window can vanish between the tree query and this one. Its reply is then null, and the
      // window is skipped.
      if (!geometry || geometry->width != kWindowWidth || geometry->height != kWindowHeight) {
        continue;
      }
      std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
          xcb_get_window_attributes_reply(
              connection_, xcb_get_window_attributes(connection_, children[i]), nullptr),
          &std::free);
      if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
      // The screen's pixel, as the operator would see it.
      std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
          xcb_get_image_reply(
              connection_,
              xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_,
                            static_cast<std::int16_t>(geometry->x + kPanelX),
                            static_cast<std::int16_t>(geometry->y + kPanelY), 1, 1, ~0u),
              nullptr),
          &std::free);
      // At depth 24 a pixel arrives as blue, green, red and usually a padding byte on a
      // little-endian server; at least the first three must be there.
      if (!image || xcb_get_image_data_length(image.get()) < 3) continue;
      const std::uint8_t* bgr = xcb_get_image_data(image.get());
      // The small tolerance allows for slight colour differences: bytes 0, 0, 255 pass as red,
      // while white fails on green and blue.
      if (bgr[2] >= 248 && bgr[1] <= 6 && bgr[0] <= 6) return true;
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};

// Processor time of all the threads of a process, in nanoseconds.
std::uint64_t CpuNanoseconds(pid_t pid) {
  std::uint64_t total = 0;
  // With an error code, a process whose task folder is gone gives an empty listing and a total of
  // 0 instead of an exception.
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream stat(task.path() / "schedstat");
    // The first number in schedstat is the thread's time on the processor in nanoseconds. A file
    // that cannot be read adds nothing.
    std::uint64_t on_cpu = 0;
    if (stat >> on_cpu) total += on_cpu;
  }
  return total;
}

// A "VmRSS:" or "VmHWM:" figure of the process, in MiB.
double MemoryMib(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // For "VmRSS:   204800 kB", strtod skips the blanks, reads 204800 and stops at the unit;
    // divided by 1024 that is 200 MiB.
    if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + field.size(), nullptr) / 1024;
  }
  return 0;
}

struct Start {
  double painted_ms = 0;
  double idle_ms = 0;
  double cpu_ms = 0;
  double resident_mib = 0;
  double peak_mib = 0;
};

// Polls one start until it has painted and gone quiet, then kills it. Returns nothing if the
// process cannot be spawned, ends by itself or exceeds kGiveUpAfter.
std::optional<Start> MeasureStart(XServer& x, const fs::path& folder, const fs::path& runtime) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Taken before the spawn, so creating the process counts towards every time reported.
  const Clock::time_point start = Clock::now();
  const pid_t pid = Spawn(
      {(folder / "draw").string()},
      {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + runtime.string()},
      &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (pid <= 0) return std::nullopt;

  Start result;
  std::optional<Clock::time_point> painted;
  std::uint64_t cpu = 0;
  Clock::time_point last_busy = start;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // One time stamp serves the whole pass, so the /proc reads and X round trips below do not add
    // to the moment recorded for this pass.
    const Clock::time_point now = Clock::now();
    // This wait has already reaped the process, so Stop must not follow.
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;  // it ended
    if (const std::uint64_t used = CpuNanoseconds(pid); used != cpu) {
      cpu = used;
      last_busy = now;
    }
    // Once painted is set, the short circuit sends no more X requests.
    if (!painted && x.DrawWindowPainted()) painted = now;
    // A quiet stretch before the window is painted does not end the measurement. If it paints at
    // 600 ms and last uses the processor at 800 ms, the loop ends near 1300 ms and idle_ms is 800.
    if (painted && now - last_busy >= kIdleAfter) break;
    if (now - start > kGiveUpAfter) {
      Stop(pid);
      return std::nullopt;
    }
  }
  result.painted_ms = Ms(*painted - start);
  result.idle_ms = Ms(last_busy - start);
  result.cpu_ms = static_cast<double>(cpu) / 1e6;
  // Both figures come from /proc and must be read while the process still exists, so before Stop.
  result.resident_mib = MemoryMib(pid, "VmRSS:");
  result.peak_mib = MemoryMib(pid, "VmHWM:");
  Stop(pid);
  return result;
}

// One row of the results table. Its folder holds its own copy of the program, database and
// settings, and starts gains one entry per run.
struct Case {
  std::string name;
  std::int64_t n;
  std::int64_t stored;
  fs::path folder;
  std::vector<Start> starts;
};

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The settings file of a case: GBK section and key names, an ASCII company name, no log.
std::string SettingsFile(std::int64_t n) {
  // The bytes are spelled out because the settings are in GBK while this source is UTF-8. Each
  // section holds a single key of the same name as the section.
  const std::string company = "\xb9\xab\xcb\xbe\xc3\xfb\xb3\xc6";        // 公司名称
  const std::string count = "\xd7\xdc\xb3\xe9\xbd\xb1\xc8\xcb\xca\xfd";  // 总抽奖人数
  return "[" + company + "]\r\n" + company + "=Benchmark\r\n[" + count + "]\r\n" + count + "=" +
         std::to_string(n) + "\r\n";
}

std::string Format(double value, const char* unit) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f %s", value, unit);
  return text;
}

std::string Ratio(double value, double base) {
  char text[32];
  // A base of zero prints 0.00x instead of dividing by it; 1300 against 1000 prints 1.30x.
  std::snprintf(text, sizeof text, "%.2fx", base > 0 ? value / base : 0);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number becomes 0 and so ends in the usage message.
  const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
  if (runs < 1) {
    std::fprintf(stderr, "usage: bench_draw_start_up [runs]\n");
    return 2;
  }
  const fs::path draw = OwnFolder() / "draw";
  if (!fs::exists(draw)) {
    std::fprintf(stderr, "no draw program beside this benchmark: %s\n", draw.c_str());
    return 1;
  }
  const bench::ScratchFolder scratch("bench-draw-start-up");
  const fs::path root = scratch.path();
  const fs::path runtime = root / "runtime";
  fs::create_directories(runtime);
  // Qt expects the runtime folder to be accessible to its owner alone.
  fs::permissions(runtime, fs::perms::owner_all);

  std::printf("Making the winners databases (100,000 and 1,000,000 winners)...\n");
  // Keyed by the number of stored winners, so each case below finds its file by its count; 0
  // stands for the blank database.
  std::map<std::int64_t, fs::path> databases;
  databases[0] = root / "blank.mdb";
  const std::vector<std::uint8_t> blank = bench::BlankWinnersDatabase();
  if (!WriteFile(databases[0], std::string(blank.begin(), blank.end()))) return 1;
  for (const std::int64_t stored : {100'000, 1'000'000}) {
    databases[stored] = root / ("winners-" + std::to_string(stored) + ".mdb");
    const std::string failed = bench::MakeWinnersFile(databases[stored], stored, kLargestCount);
    if (!failed.empty()) {
      std::fprintf(stderr, "cannot make %lld winners: %s\n", static_cast<long long>(stored),
                   failed.c_str());
      return 1;
    }
  }

  std::vector<Case> cases;
  // Two counts by three stores make six cases. N = 10 with none stored must stay first, because
  // cases.front() is the base of every ratio.
  for (const std::int64_t n : {std::int64_t{10}, kLargestCount}) {
    for (const std::int64_t stored : {0, 100'000, 1'000'000}) {
      Case c{"N = " + std::to_string(n) + ", " +
                 (stored == 0 ? std::string("none") : std::to_string(stored)) + " stored",
             n,
             stored,
             root / ("n" + std::to_string(n) + "-" + std::to_string(stored)),
             {}};
      fs::create_directories(c.folder);
      // MeasureStart launches this copy, so each case runs beside its own database and settings.
      fs::copy_file(draw, c.folder / "draw");
      fs::copy_file(databases[stored], c.folder / "zj.mdb");
      if (!WriteFile(c.folder / "ini.ini", SettingsFile(n))) return 1;
      cases.push_back(std::move(c));
    }
  }

  // Declared after scratch, so the server is stopped before the folder is removed.
  XServer x;
  if (!x.ok()) {
    std::fprintf(stderr, "cannot start Xvfb and connect to it\n");
    return 1;
  }
  std::printf("Measuring %d starts of each case on display %s...\n", runs, x.display().c_str());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t k = 0; k < cases.size(); ++k) {
      // Each run begins one case later: run 0 goes 0 to 5, run 1 goes 1 to 5 and then 0. Slow
      // drift of the machine is thus spread over the cases.
      Case& c = cases[(k + static_cast<std::size_t>(run)) % cases.size()];
      const std::optional<Start> start = MeasureStart(x, c.folder, runtime);
      // One failed start ends the benchmark, so every median printed rests on the same number of
      // samples.
      if (!start) {
        std::fprintf(stderr, "%s: the program ended or never painted and settled\n",
                     c.name.c_str());
        return 1;
      }
      c.starts.push_back(*start);
    }
  }

  // The pointer to member picks which figure of each start to take, so one function serves all
  // columns.
  auto median = [](const Case& c, double Start::*field) {
    std::vector<double> values;
    for (const Start& s : c.starts) values.push_back(s.*field);
    return bench::Median(values);
  };
  const Case& base = cases.front();
  std::printf(
      "\nWhole process, Release build, Xvfb; medians of %d interleaved runs; ratios to the "
      "first row:\n",
      runs);
  std::printf("| %-36s | %-18s | %-18s | %-18s | %-18s | %-18s |\n", "case", "window painted",
              "until idle", "CPU until idle", "resident at idle", "peak resident");
  std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(38, '-').c_str(), std::string(20, '-').c_str(),
              std::string(20, '-').c_str(), std::string(20, '-').c_str(),
              std::string(20, '-').c_str(), std::string(20, '-').c_str());
  for (const Case& c : cases) {
    std::printf("| %-36s", c.name.c_str());
    // The order must match the header row printed above.
    const struct {
      double Start::*field;
      const char* unit;
    } columns[] = {{&Start::painted_ms, "ms"},
                   {&Start::idle_ms, "ms"},
                   {&Start::cpu_ms, "ms"},
                   {&Start::resident_mib, "MiB"},
                   {&Start::peak_mib, "MiB"}};
    for (const auto& column : columns) {
      const double value = median(c, column.field);
      const std::string cell =
          Format(value, column.unit) + " (" + Ratio(value, median(base, column.field)) + ")";
      std::printf(" | %-18s", cell.c_str());
    }
    std::printf(" |\n");
  }

  std::printf("\nTargets, against %s:\n", base.name.c_str());
  for (const Case& c : cases) {
    // Rows with nothing stored are measured but have no target.
    if (c.stored == 0) continue;
    const double idle = median(c, &Start::idle_ms) / median(base, &Start::idle_ms);
    const double limit = c.stored == 1'000'000 ? 4.0 : 1.3;
    std::printf("  %-36s until idle %.2fx (at most %.1fx)", c.name.c_str(), idle, limit);
    if (c.stored == 1'000'000) {
      std::printf(", resident %.2fx (at most 1.3x), peak %.2fx (at most 2x)",
                  median(c, &Start::resident_mib) / median(base, &Start::resident_mib),
                  median(c, &Start::peak_mib) / median(base, &Start::peak_mib));
    }
    std::printf("\n");
  }
  // The targets are only printed; missing one does not change the exit status.
  return 0;
}

#include "platform/busy_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <thread>

namespace platform {
namespace {

// The program's events go on during the pause when it runs one: only the thread of its event
// loop may run them; anything else just sleeps.
void PauseKeepingEventsGoing(std::chrono::milliseconds pause) {
  const QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr || QThread::currentThread() != application->thread()) {
    std::this_thread::sleep_for(pause);
    return;
  }
  // The loop's own steps rather than exec(), which returns at once once the program has been
  // told to end, and would make the pause a spin.
  QEventLoop loop;
  QTimer end;
  end.setSingleShot(true);
  end.setTimerType(Qt::PreciseTimer);
  end.start(pause);
  while (end.isActive()) {
    loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace

bool WaitWhileBusy(const std::function<bool()>& stillBusy, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + limit;
  // Short at first, since most holders finish within milliseconds; never so long that the
  // window's timers stutter.
  std::chrono::milliseconds pause{1};
  while (stillBusy()) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    PauseKeepingEventsGoing(std::min(pause, left));
    pause = std::min(pause * 2, std::chrono::milliseconds{20});
  }
  return true;
}

bool WaitForLock(os::ExclusiveLock& lock) {
  (void)WaitWhileBusy([&lock] {
    (void)lock.TryAgain();
    return lock.busy();
  });
  return lock.held();
}

}  // namespace platform

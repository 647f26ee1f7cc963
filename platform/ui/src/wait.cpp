#include "platform/wait.h"

#include <QEventLoop>
#include <QTimer>
#include <utility>

namespace platform {
namespace {

std::function<void(int)>& WaitOverride() {
  static std::function<void(int)> wait;
  return wait;
}

}  // namespace

void SetWaitForTesting(std::function<void(int milliseconds)> wait) {
  WaitOverride() = std::move(wait);
}

void WaitMilliseconds(int milliseconds) {
  if (WaitOverride()) {
    WaitOverride()(milliseconds);
    return;
  }
  // A nested loop that keeps painting and timers alive but leaves user input queued, so that no
  // key or click is handled in the middle of the caller's work.
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace platform

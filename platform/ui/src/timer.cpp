/*
 * Drives a QTimer from one interval value and passes its timeouts on as ticks.
 */
#include "platform/timer.h"

namespace platform {

IntervalTimer::IntervalTimer(QObject* parent) : QObject(parent) {
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // A timeout arriving after the interval became 0 is dropped.
    if (interval_ != 0) emit Tick();
  });
}

void IntervalTimer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  if (milliseconds <= 0) {
    timer_.stop();
  } else {
    timer_.start(milliseconds);
  }
}

}  // namespace platform

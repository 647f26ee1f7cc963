// A timer whose one setting is its interval: 0 means stopped, any other value makes it tick once
// per that many milliseconds.
#pragma once

#include <QObject>
#include <QTimer>

namespace platform {

class IntervalTimer : public QObject {
  Q_OBJECT

 public:
  explicit IntervalTimer(QObject* parent = nullptr);

  // The last value set; 0 while stopped. Setting 0 stops the ticks at once: no tick that was
  // already due is delivered afterwards.
  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);

 signals:
  void Tick();

 private:
  QTimer timer_;
  int interval_ = 0;
};

}  // namespace platform

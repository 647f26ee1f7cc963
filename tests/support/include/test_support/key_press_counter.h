// Counts the key presses that reach a control, to show that a key never got there.
#pragma once

#include <QEvent>
#include <QObject>

namespace test_support {

// Install with control->installEventFilter(&counter); it lets every event through.
class KeyPressCounter : public QObject {
 public:
  int presses = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) ++presses;
    return false;
  }
};

}  // namespace test_support

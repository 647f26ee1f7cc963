// A watcher that reads and closes the real message boxes a handler of the settings tool shows.
#pragma once

#include <QStringList>
#include <QTimer>

namespace drawsetup::testing_support {

// Closes every message box that a handler opens while the watcher lives, remembering its text.
// The box is the real modal one: the handler's call returns only when the box is closed.
class MessageBoxWatcher {
 public:
  MessageBoxWatcher();
  const QStringList& Texts() const { return texts_; }

 private:
  void CloseOpenBox();
  QTimer timer_;
  QStringList texts_;
};

}  // namespace drawsetup::testing_support

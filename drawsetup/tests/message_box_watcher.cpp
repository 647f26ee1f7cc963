/*
 * Polls every 10 ms for an active modal message box, notes its text and clicks OK; the timer fires
 * inside the box's own event loop, which lets the blocked handler return.
 */
#include "message_box_watcher.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace drawsetup::testing_support {

MessageBoxWatcher::MessageBoxWatcher() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { CloseOpenBox(); });
  timer_.start(10);
}

void MessageBoxWatcher::CloseOpenBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr || !box->isVisible()) return;
  texts_ << box->text();
  QAbstractButton* ok = box->button(QMessageBox::Ok);
  ASSERT_NE(ok, nullptr) << "a plain message box has an OK button";
  ok->click();
}

}  // namespace drawsetup::testing_support

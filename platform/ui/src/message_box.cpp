/*
 * Shows a GBK text in a modal Qt box, or hands it to the replacement function when one is set.
 */
#include "platform/message_box.h"

#include <QMessageBox>
#include <utility>

#include "platform/gbk.h"

namespace platform {
namespace {

std::function<void(const std::string&, int)>& MessageBoxOverride() {
  // A local static is built on first use, whatever the initialization order of other files.
  static std::function<void(const std::string&, int)> show;
  return show;
}

}  // namespace

void SetMessageBoxForTesting(std::function<void(const std::string& gbkText, int style)> show) {
  MessageBoxOverride() = std::move(show);
}

void ShowMessageBox(const std::string& gbkText, int style /*0 is the only one used, plain OK*/) {
  if (MessageBoxOverride()) {
    MessageBoxOverride()(gbkText, style);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QString(), GbkToQString(gbkText), QMessageBox::Ok);
  box.exec();
}

}  // namespace platform

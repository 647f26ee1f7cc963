#include "platform/message_box.h"

#include <QMessageBox>

#include "platform/gbk.h"

namespace platform {

void ShowMessageBox(const std::string& gbkText, int /*style: 0 is the only one used, plain OK*/) {
  QMessageBox box(QMessageBox::NoIcon, QString(), GbkToQString(gbkText), QMessageBox::Ok);
  box.exec();
}

}  // namespace platform

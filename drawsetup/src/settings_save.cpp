#include <optional>
#include <string>
#include <string_view>

#include "draw/system_items.h"
#include "drawsetup/program_files.h"
#include "drawsetup/setup_handlers.h"
#include "drawsetup/setup_texts.h"
#include "drawsetup/setup_window.h"
#include "platform/message_box.h"
#include "platform/settings.h"

namespace drawsetup {

void OnSaveClicked(const QPlainTextEdit& companyNameBox, const QPlainTextEdit& ticketCountBox) {
  // Both items are written as the boxes hold them; an empty box is the empty text, a value.
  const std::string companyName = BoxText(companyNameBox);
  const bool nameWritten = platform::WriteSettingsItem(SettingsPath(), draw::kCompanyNameItem,
                                                       draw::kCompanyNameItem, companyName);
  const std::string ticketCount = BoxText(ticketCountBox);
  const bool countWritten = platform::WriteSettingsItem(SettingsPath(), draw::kTicketCountItem,
                                                        draw::kTicketCountItem, ticketCount);
  const std::string readBack =
      platform::ReadSettingsItem(SettingsPath(), draw::kCompanyNameItem, draw::kCompanyNameItem);
  // A failed write must not pass for a save, even when the file still holds an older name.
  if (!nameWritten || !countWritten) {
    platform::ShowMessageBox(std::string(kSaveFailedMessage), 0);
    return;
  }
  if (!readBack.empty()) platform::ShowMessageBox(std::string(kSavedMessage), 0);
}

}  // namespace drawsetup

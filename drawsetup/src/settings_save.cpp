#include <optional>
#include <string>
#include <string_view>

#include "drawsetup/setup_handlers.h"
#include "drawsetup/setup_texts.h"
#include "drawsetup/setup_window.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "shared/program_files.h"
#include "shared/system_items.h"

namespace drawsetup {

void OnSaveClicked(const QPlainTextEdit& companyNameBox, const QPlainTextEdit& ticketCountBox) {
  // Both items are written as the boxes hold them; an empty box is the empty text, a value.
  const std::string companyName = BoxText(companyNameBox);
  const bool nameWritten = platform::WriteSettingsItem(
      shared::SettingsPath(), shared::kCompanyNameItem, shared::kCompanyNameItem, companyName);
  const std::string ticketCount = BoxText(ticketCountBox);
  const bool countWritten = platform::WriteSettingsItem(
      shared::SettingsPath(), shared::kTicketCountItem, shared::kTicketCountItem, ticketCount);
  const std::string readBack = platform::ReadSettingsItem(
      shared::SettingsPath(), shared::kCompanyNameItem, shared::kCompanyNameItem);
  // A failed write must not pass for a save, even when the file still holds an older name.
  if (!nameWritten || !countWritten) {
    platform::ShowMessageBox(std::string(kSaveFailedMessage), 0);
    return;
  }
  if (!readBack.empty()) platform::ShowMessageBox(std::string(kSavedMessage), 0);
}

}  // namespace drawsetup

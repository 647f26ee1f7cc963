// The handlers of the two buttons.
#pragma once

#include <QPlainTextEdit>
#include <string_view>

namespace drawsetup {

// Writes the company name, then the ticket count, as the boxes hold them; reads the name back
// and confirms.
void OnSaveClicked(const QPlainTextEdit& companyNameBox, const QPlainTextEdit& ticketCountBox);

// Replaces zj.mdb with the blank winners database and clears the winners log; touches no control.
// Returns the message that tells the outcome (GBK).
std::string_view ResetWinners();
// Runs ResetWinners and shows its message.
void OnClearWinnersClicked();

}  // namespace drawsetup

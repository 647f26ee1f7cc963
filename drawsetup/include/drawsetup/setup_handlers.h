// The handlers of the two buttons.
#pragma once

#include <QPlainTextEdit>

namespace drawsetup {

// Writes the company name, then the ticket count, as the boxes hold them; reads the name back
// and confirms.
void OnSaveClicked(const QPlainTextEdit& companyNameBox, const QPlainTextEdit& ticketCountBox);

// Replaces zj.mdb with the blank winners database and clears the winners log; touches no control.
void OnClearWinnersClicked();

}  // namespace drawsetup

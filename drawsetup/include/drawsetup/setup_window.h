// The settings window "抽奖设定": made from its description, with its menu.
#pragma once

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

namespace drawsetup {

class SetupWindow : public QMainWindow {
 public:
  // Builds the window from its description; the creation event then runs OnSetupWindowCreated.
  SetupWindow();

  // Fills the ticket-count box, then the company-name box, from the settings file.
  void OnSetupWindowCreated();
  // Opens the maker's web address in the desktop's browser.
  void OnWebsiteMenuChosen();

  QPlainTextEdit& CompanyNameBox() const { return *companyNameBox_; }
  QPlainTextEdit& TicketCountBox() const { return *ticketCountBox_; }
  QPushButton& SaveButton() const { return *saveButton_; }
  QPushButton& ClearWinnersButton() const { return *clearWinnersButton_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void KeepOuterSize();

  QPlainTextEdit* companyNameBox_ = nullptr;
  QPlainTextEdit* ticketCountBox_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* clearWinnersButton_ = nullptr;
};

// An edit box's content as GBK text, and back; the empty box is the empty text. A box whose text
// is still the one SetBoxText gave it yields the very bytes it was given, even where they are no
// valid GBK.
std::string BoxText(const QPlainTextEdit& box);
void SetBoxText(QPlainTextEdit& box, const std::string& gbkText);

}  // namespace drawsetup

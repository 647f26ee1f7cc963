// The edit box in integer input mode: multi-line, and the operator can only make it hold the text
// of a whole number, an optional leading minus sign followed by ASCII digits.
#pragma once

#include <QPlainTextEdit>
#include <QStringView>

namespace platform {

// True for "", "-", "42", "-7", "007": a whole number's text, or the start of one while typing.
bool IsWholeNumberInput(QStringView text);

class WholeNumberBox : public QPlainTextEdit {
 public:
  explicit WholeNumberBox(QWidget* parent = nullptr);

 protected:
  // Typed and pasted (or dropped) text go through here; an insertion that would leave anything
  // but a whole number in the box is refused whole. Deleting is always allowed, so a stored text
  // of another form that the load put in can still be cleared by the operator.
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  bool AcceptsInsertion(const QString& inserted) const;
};

}  // namespace platform

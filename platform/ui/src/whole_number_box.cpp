#include "platform/whole_number_box.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace platform {

bool IsWholeNumberInput(QStringView text) {
  if (text.startsWith(u'-')) text = text.mid(1);
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return false;  // ASCII digits only: no full-width or other digits
  }
  return true;
}

WholeNumberBox::WholeNumberBox(QWidget* parent) : QPlainTextEdit(parent) {
  // An input method would compose text outside keyPressEvent; digits need none.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

bool WholeNumberBox::AcceptsInsertion(const QString& inserted) const {
  const QTextCursor cursor = textCursor();
  const QString current = toPlainText();
  const QString result =
      current.left(cursor.selectionStart()) + inserted + current.mid(cursor.selectionEnd());
  return IsWholeNumberInput(result);
}

void WholeNumberBox::keyPressEvent(QKeyEvent* event) {
  // Enter would start a new line, which no whole number holds.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  // Text that the box would type in. Ctrl and Ctrl+Shift combinations are shortcuts (paste
  // among them, which comes back through insertFromMimeData), except for the formatting marks
  // some keyboards type with them.
  const QString text = event->text();
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool shortcut =
      modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
  const bool typesText =
      !text.isEmpty() && (text.front().category() == QChar::Other_Format ||
                          (!shortcut && (text.front().isPrint() || text.front() == u'\t' ||
                                         text.front().isSurrogate() ||
                                         text.front().category() == QChar::Other_PrivateUse)));
  if (typesText && !AcceptsInsertion(text)) {
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void WholeNumberBox::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText() || !AcceptsInsertion(source->text())) return;
  QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace platform

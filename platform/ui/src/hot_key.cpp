/*
 * Delivers hot keys through one event filter on the whole application. Registration checks its
 * arguments and stores an entry in the filter, which compares each key event with the entries,
 * signals the receiver of the matching one and swallows the event.
 */
#include "platform/hot_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <vector>

namespace platform {
namespace {

// The guarded pointers turn null when their widget is destroyed, so an entry may outlive both its
// window and its receiver.
struct Registration {
  QPointer<QWidget> window;
  QPointer<HotKeyReceiverLabel> receiver;
  int modifiers;
  int virtualKey;
  Qt::Key key;
  std::int32_t id;
};

Qt::KeyboardModifiers QtModifiers(int modifiers) {
  Qt::KeyboardModifiers result;
  if (modifiers & kModifierAlt) result |= Qt::AltModifier;
  if (modifiers & kModifierControl) result |= Qt::ControlModifier;
  if (modifiers & kModifierShift) result |= Qt::ShiftModifier;
  if (modifiers & kModifierMeta) result |= Qt::MetaModifier;
  return result;
}

// True when `widget` lies in `window` or in a popup (a combo box's list, say) opened from it.
bool BelongsTo(const QWidget* widget, const QWidget* window) {
  // Climbs from one top-level widget to the one owning its parent, until it meets the window or
  // runs out of parents.
  for (const QWidget* top = widget->window(); top != nullptr;) {
    if (top == window) return true;
    top = top->parentWidget() != nullptr ? top->parentWidget()->window() : nullptr;
  }
  return false;
}

// Watches every key event of the application before any widget sees it.
class HotKeyFilter : public QObject {
 public:
  // Created at the first registration and owned by the application object, which must therefore
  // exist by then.
  static HotKeyFilter& Instance() {
    static HotKeyFilter* filter = [] {
      auto* created = new HotKeyFilter(qApp);
      qApp->installEventFilter(created);
      return created;
    }();
    return *filter;
  }

  std::int32_t Add(QWidget* window, HotKeyReceiverLabel* receiver, int modifiers, int virtualKey) {
    // Entries of destroyed windows go first, which keeps the list from growing with windows long
    // gone.
    std::erase_if(registrations_, [](const Registration& r) { return r.window.isNull(); });
    for (const Registration& r : registrations_) {
      if (r.window == window && r.modifiers == modifiers && r.virtualKey == virtualKey) return 0;
    }
    // Both numberings run through the function keys without a gap, so 0x71 is one past F1 and
    // gives Qt::Key_F2.
    const auto key = static_cast<Qt::Key>(Qt::Key_F1 + (virtualKey - kVirtualKeyF1));
    registrations_.push_back({window, receiver, modifiers, virtualKey, key, ++lastId_});
    return lastId_;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    // Other flags, such as the keypad one, are masked off, since the comparison below is for
    // equality.
    const Qt::KeyboardModifiers held =
        keyEvent->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    for (const Registration& r : registrations_) {
      if (r.window.isNull() || keyEvent->key() != r.key || held != QtModifiers(r.modifiers) ||
          !BelongsTo(widget, r.window)) {
        continue;
      }
      // A release is swallowed like its press but not notified, so one stroke gives one signal.
      if (event->type() == QEvent::KeyPress && !r.receiver.isNull()) {
        // Copied first: the receiver's handler may run a nested event loop that registers more.
        const QPointer<HotKeyReceiverLabel> receiver = r.receiver;
        const int id = r.id;
        // Shift with F2 gives 0x71 << 16 | 4, that is 0x710004.
        const int detail = (r.virtualKey << 16) | r.modifiers;
        emit receiver->HotKeyPressed(id, detail);
      }
      return true;  // the control with the focus never sees the key
    }
    return false;
  }

 private:
  using QObject::QObject;
  std::vector<Registration> registrations_;
  // Incremented before use, so the first id is 1 and 0 stays free to mean failure.
  std::int32_t lastId_ = 0;
};

}  // namespace

HotKeyReceiverLabel::HotKeyReceiverLabel(QWidget* parent) : QLabel(parent) {}

std::int32_t RegisterWindowHotKey(QWidget* window, HotKeyReceiverLabel* receiver, int modifiers,
                                  int virtualKey) {
  if (window == nullptr || receiver == nullptr || virtualKey < kVirtualKeyF1 ||
      virtualKey > kVirtualKeyF24 ||
      (modifiers & ~(kModifierAlt | kModifierControl | kModifierShift | kModifierMeta)) != 0) {
    return 0;
  }
  return HotKeyFilter::Instance().Add(window, receiver, modifiers, virtualKey);
}

}  // namespace platform

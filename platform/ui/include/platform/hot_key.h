// Hot keys registered for one window: a press of the key with exactly the given modifier keys,
// whichever control inside the window has the focus, is taken from that control and notified to a
// receiver control instead.
#pragma once

#include <QLabel>
#include <cstdint>

namespace platform {

// Modifier state of a registration, as bits.
inline constexpr int kModifierNone = 0;
inline constexpr int kModifierAlt = 1;
inline constexpr int kModifierControl = 2;
inline constexpr int kModifierShift = 4;
inline constexpr int kModifierMeta = 8;

// Virtual-key codes of the function keys F1 to F24.
inline constexpr int kVirtualKeyF1 = 0x70;
inline constexpr int kVirtualKeyF2 = 0x71;
inline constexpr int kVirtualKeyF24 = 0x87;

// A hidden label that receives the notifications of the hot keys registered with it.
class HotKeyReceiverLabel : public QLabel {
  Q_OBJECT

 public:
  explicit HotKeyReceiverLabel(QWidget* parent = nullptr);

 signals:
  // `id` is what the registration returned; `keyAndModifiers` carries the virtual-key code in its
  // upper 16 bits and the modifier state in its lower 16.
  void HotKeyPressed(int id, int keyAndModifiers);
};

// Registers `virtualKey` with exactly `modifiers` for `window` and its popups. Returns the id the
// receiver's notifications carry, or 0 when the key cannot be registered: an unknown key code,
// no window or receiver, or the same key and modifiers already registered for the window.
std::int32_t RegisterWindowHotKey(QWidget* window, HotKeyReceiverLabel* receiver, int modifiers,
                                  int virtualKey);

}  // namespace platform

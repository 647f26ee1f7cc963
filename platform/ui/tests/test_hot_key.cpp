/*
 * Sends simulated key strokes to real widgets and checks what the receiver's signal carries and
 * what still reaches the control. The filter behind the registrations is shared by all tests in
 * the process, so each test builds its own window, and entries of earlier windows lapse when those
 * are destroyed.
 */
#include "platform/hot_key.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "test_support/key_press_counter.h"

namespace platform {
namespace {

using test_support::KeyPressCounter;

// The controls are children of the window member and are destroyed with it, so the raw pointers
// need no delete.
struct HotKeyWindow {
  HotKeyWindow() {
    window.resize(300, 200);
    combo = new QComboBox(&window);
    combo->addItems({"1", "2", "3"});
    edit = new QPlainTextEdit(&window);
    edit->move(0, 40);
    receiver = new HotKeyReceiverLabel(&window);
    // Being hidden does not matter to the receiver, as notifications reach it as a signal and not
    // as key events.
    receiver->hide();
    window.show();
  }
  QWidget window;
  QComboBox* combo;
  QPlainTextEdit* edit;
  HotKeyReceiverLabel* receiver;
};

TEST(HotKey, ReachesTheReceiverWhateverControlHasTheFocusAndNeverTheControl) {
  HotKeyWindow w;
  const std::int32_t f1 = RegisterWindowHotKey(&w.window, w.receiver, kModifierNone, kVirtualKeyF1);
  const std::int32_t f2 = RegisterWindowHotKey(&w.window, w.receiver, kModifierNone, kVirtualKeyF2);
  ASSERT_NE(f1, 0);
  ASSERT_NE(f2, 0);
  ASSERT_NE(f1, f2);

  QSignalSpy spy(w.receiver, &HotKeyReceiverLabel::HotKeyPressed);
  for (QWidget* target : std::vector<QWidget*>{w.combo, w.edit, &w.window}) {
    KeyPressCounter counter;
    // The application's filters run before those of a single object, so this counter sees only the
    // presses that the hot key filter let through.
    target->installEventFilter(&counter);
    spy.clear();
    QTest::keyClick(target, Qt::Key_F1);
    QTest::keyClick(target, Qt::Key_F2);
    QTest::keyClick(target, Qt::Key_F3);  // not registered: reaches the control
    target->removeEventFilter(&counter);
    // Four events of the two registered keys give two signals, because releases are not notified.
    ASSERT_EQ(spy.size(), 2) << target->metaObject()->className();
    EXPECT_EQ(spy[0][0].toInt(), f1);
    // With no modifiers the lower 16 bits are 0, leaving 0x70 << 16 = 0x700000.
    EXPECT_EQ(spy[0][1].toInt(), kVirtualKeyF1 << 16);
    EXPECT_EQ(spy[1][0].toInt(), f2);
    EXPECT_EQ(counter.presses, 1) << target->metaObject()->className();
  }
}

TEST(HotKey, ActsOnlyWithExactlyItsModifiersAndOnlyForItsWindow) {
  HotKeyWindow w;
  HotKeyWindow other;
  RegisterWindowHotKey(&w.window, w.receiver, kModifierNone, kVirtualKeyF1);
  const std::int32_t shiftF2 =
      RegisterWindowHotKey(&w.window, w.receiver, kModifierShift, kVirtualKeyF2);
  ASSERT_NE(shiftF2, 0);
  QSignalSpy spy(w.receiver, &HotKeyReceiverLabel::HotKeyPressed);

  // Each of these three strokes misses in one respect: a modifier too many, the Shift missing, the
  // wrong window.
  QTest::keyClick(w.edit, Qt::Key_F1, Qt::ControlModifier);
  QTest::keyClick(w.edit, Qt::Key_F2);
  QTest::keyClick(other.edit, Qt::Key_F1);
  EXPECT_EQ(spy.size(), 0);

  QTest::keyClick(w.edit, Qt::Key_F2, Qt::ShiftModifier);
  ASSERT_EQ(spy.size(), 1);
  EXPECT_EQ(spy[0][0].toInt(), shiftF2);
  EXPECT_EQ(spy[0][1].toInt(), (kVirtualKeyF2 << 16) | kModifierShift);
}

TEST(HotKey, RefusesWhatCannotBeRegistered) {
  HotKeyWindow w;
  EXPECT_NE(RegisterWindowHotKey(&w.window, w.receiver, kModifierNone, kVirtualKeyF24), 0);
  // The same key and modifiers for the same window a second time is a duplicate and gets 0.
  EXPECT_EQ(RegisterWindowHotKey(&w.window, w.receiver, kModifierNone, kVirtualKeyF24), 0);
  // Code 0x41 lies below the function key range that starts at 0x70, and modifier 16 on the next
  // line is the first bit beyond the four known ones.
  EXPECT_EQ(RegisterWindowHotKey(&w.window, w.receiver, kModifierNone, 0x41), 0);
  EXPECT_EQ(RegisterWindowHotKey(&w.window, w.receiver, 16, kVirtualKeyF1), 0);
  EXPECT_EQ(RegisterWindowHotKey(nullptr, w.receiver, kModifierNone, kVirtualKeyF1), 0);
  EXPECT_EQ(RegisterWindowHotKey(&w.window, nullptr, kModifierNone, kVirtualKeyF1), 0);
}

TEST(HotKey, AWindowThatIsGoneLeavesItsKeysToOthers) {
  constexpr int kVirtualKeyF3 = 0x72;
  {
    // Destroyed at the end of this block, which empties the window pointer in its entry.
    HotKeyWindow gone;
    ASSERT_NE(RegisterWindowHotKey(&gone.window, gone.receiver, kModifierNone, kVirtualKeyF3), 0);
  }
  HotKeyWindow w;
  ASSERT_NE(RegisterWindowHotKey(&w.window, w.receiver, kModifierNone, kVirtualKeyF3), 0);
  QSignalSpy spy(w.receiver, &HotKeyReceiverLabel::HotKeyPressed);
  QTest::keyClick(w.combo, Qt::Key_F3);
  // Exactly one signal shows that the old entry neither blocks the new registration nor swallows
  // the key first.
  EXPECT_EQ(spy.size(), 1);
}

}  // namespace
}  // namespace platform

// The draw window, built from its description, with its events bound to the handlers.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <memory>

#include "draw_controls.h"

// Joins a Qt widget to the DrawControls interface, so that the draw handlers can work the window
// without knowing Qt. Its pointers start out null and are filled by BuildControls during
// construction; the overrides depend on them from then on. Paint and mouse events come in from Qt
// through the two protected overrides.
class QComboBox;
class QPlainTextEdit;

namespace platform {
class HotKeyReceiverLabel;
class IntervalTimer;
class TransparentLabel;
}  // namespace platform

namespace draw {

class DrawWindow : public QWidget, public DrawControls {
 public:
  DrawWindow();
  ~DrawWindow() override;

  std::string NumberCaption(int j) const override;
  void SetNumberCaption(int j, const std::string& caption) override;
  int TimerInterval(int k) const override;
  void SetTimerInterval(int k, int milliseconds) override;
  std::string CountText() const override;
  std::string LogContent() const override;
  void SetLogContent(const std::string& content) override;
  void AppendEditText(const std::string& text) override;
  void SetCompanyName(const std::string& name) override;
  void SetCompanyLabelWidth(int width) override;
  int WindowWidth() const override;
  void ShowNow() override;
  std::int32_t RegisterHotKey(int modifiers, int virtualKey) override;
  platform::DatabaseConnection& Connection() override;
  platform::Recordset& Records() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // The raw pointers do not own their controls; only the connection and the recordset below are
  // owned through members.
  platform::TransparentLabel* companyLabel_ = nullptr;
  std::array<platform::TransparentLabel*, kMaxCount> numberLabels_{};
  // Slot k - 1 holds timer k, whose number is also the count of the draw it rolls.
  std::array<platform::IntervalTimer*, kMaxCount> timers_{};
  QComboBox* countBox_ = nullptr;
  QPlainTextEdit* logBox_ = nullptr;
  platform::HotKeyReceiverLabel* hotKeyLabel_ = nullptr;
  std::unique_ptr<platform::DatabaseConnection> connection_;
  std::unique_ptr<platform::Recordset> recordset_;
  QPixmap background_;

  // A free function fills the private members, hence the friendship.
  friend void BuildControls(DrawWindow& window);
};

// Makes the window and its controls from DrawWindowDescription().
void BuildControls(DrawWindow& window);

}  // namespace draw

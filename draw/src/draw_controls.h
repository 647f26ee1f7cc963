// What the handlers of the draw window touch: its controls, by their role, with GBK texts.
// The window implements it; the handlers know nothing of widgets.
#pragma once

#include <cstdint>
#include <string>

#include "platform/database.h"

namespace draw {

// Number labels 透明标签_号码1 to 透明标签_号码5 and timers 时钟1 to 时钟5 go by 1 to 5.
inline constexpr int kMaxCount = 5;

class DrawControls {
 public:
  virtual ~DrawControls() = default;

  // The caption of number label j; setting it shows the new text at once.
  virtual std::string NumberCaption(int j) const = 0;
  virtual void SetNumberCaption(int j, const std::string& caption) = 0;

  // The interval of timer k in milliseconds; 0 = stopped.
  virtual int TimerInterval(int k) const = 0;
  virtual void SetTimerInterval(int k, int milliseconds) = 0;

  // The current text of 组合框_现抽奖人数; "" while no item is chosen.
  virtual std::string CountText() const = 0;

  // The whole content of the winners log box 编辑框_中奖号码.
  virtual std::string LogContent() const = 0;
  virtual void SetLogContent(const std::string& content) = 0;
  // Adds `text` at the end of the log box's content.
  virtual void AppendEditText(const std::string& text) = 0;

  // The company-name label 透明标签1 and the window's width.
  virtual void SetCompanyName(const std::string& name) = 0;
  virtual void SetCompanyLabelWidth(int width) = 0;
  virtual int WindowWidth() const = 0;

  // Puts the window on the screen, painted, now rather than when the message loop next runs;
  // the operator's input waits for the message loop.
  virtual void ShowNow() = 0;

  // Registers a hot key for the window, with 标签1_热键 as the receiver of its notifications.
  virtual std::int32_t RegisterHotKey(int modifiers, int virtualKey) = 0;

  // 数据库连接1 and 记录集1.
  virtual platform::DatabaseConnection& Connection() = 0;
  virtual platform::Recordset& Records() = 0;
};

}  // namespace draw

// The draw window's description: the window and its 21 controls, as data. One function
// (BuildControls in draw_window.cpp) makes the widgets from it; the controls' names are the
// widgets' object names.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace draw {

enum class ControlKind {
  kTransparentLabel,
  kDrawingBoard,
  kComboBox,
  kEditBox,
  kHotKeyLabel,
  kTimer,
  kDatabaseConnection,
  kRecordset,
};

struct Rgb {
  int red;
  int green;
  int blue;
  bool operator==(const Rgb&) const = default;
};

struct ControlDescription {
  std::string name;  // UTF-8
  ControlKind kind;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::string caption;             // GBK
  std::vector<std::string> items;  // GBK, for the combo box
  std::optional<Rgb> textColor;
  std::optional<Rgb> background;
  int fontHeight = 0;  // pixels of character height; 0 = the platform's default font
  bool visible = true;
};

struct WindowDescription {
  int left;
  int top;
  int width;
  int height;
  bool frameless;
  std::string title;                         // GBK
  std::string backgroundPicture;             // a resource path
  std::vector<ControlDescription> controls;  // back to front
};

const WindowDescription& DrawWindowDescription();

// Names of the controls that the handlers reach.
inline constexpr const char* kCompanyLabel = "透明标签1";
inline constexpr const char* kNumberLabels[5] = {
    "透明标签_号码1", "透明标签_号码2", "透明标签_号码3", "透明标签_号码4", "透明标签_号码5"};
inline constexpr const char* kTimers[5] = {"时钟1", "时钟2", "时钟3", "时钟4", "时钟5"};
inline constexpr const char* kCountComboBox = "组合框_现抽奖人数";
inline constexpr const char* kLogBox = "编辑框_中奖号码";
inline constexpr const char* kHotKeyLabel = "标签1_热键";
inline constexpr const char* kConnection = "数据库连接1";
inline constexpr const char* kRecordset = "记录集1";

}  // namespace draw

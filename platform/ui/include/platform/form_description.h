// A window's description as data, the same for every window of the programs: the window and its
// controls, each with its kind, geometry, colours, font height, caption and items. MakeControl
// makes each control from its line; the program's window binds the events to its handlers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QWidget;

namespace platform {

enum class ControlKind {
  kLabel,               // a plain label (QLabel)
  kTransparentLabel,    // a label that draws only its caption (TransparentLabel)
  kEditBox,             // a multi-line edit box (QPlainTextEdit, or WholeNumberBox)
  kButton,              // QPushButton
  kComboBox,            // a drop-down list of its items that takes no typed text (QComboBox)
  kDrawingBoard,        // an area filled with its background colour
  kHotKeyLabel,         // the hidden receiver of the window's hot keys (HotKeyReceiverLabel)
  kTimer,               // IntervalTimer, stopped
  kDatabaseConnection,  // no Qt object: the window makes its platform::DatabaseConnection
  kRecordset,           // no Qt object: the window makes its platform::Recordset
};

struct Rgb {
  int red;
  int green;
  int blue;
  bool operator==(const Rgb&) const = default;
};

struct ControlDescription {
  std::string name;  // UTF-8; the object's name
  ControlKind kind;
  int left = 0;  // left, top, width and height in the window's client area
  int top = 0;
  int width = 0;
  int height = 0;
  std::string caption;             // GBK
  std::vector<std::string> items;  // GBK, for a combo box
  std::optional<Rgb> textColor;    // none: the platform's colour (black for a transparent label)
  std::optional<Rgb> background;   // of an edit box, a combo box or a drawing board
  int fontHeight = 0;              // pixels of character height; 0 = the platform's default font
  bool visible = true;
  // Edit boxes wrap a long text at their width, long words included, and never scroll sideways.
  bool verticalScrollBar = false;
  bool border = true;
  bool wholeNumbersOnly = false;  // integer input: a WholeNumberBox
};

struct FormDescription {
  int left = 0;
  int top = 0;
  int width = 0;  // the outer size, frame included; a frameless window is all client area
  int height = 0;
  bool frameless = false;
  std::string title;                         // GBK
  std::string backgroundPicture;             // a resource path; empty for none
  std::vector<ControlDescription> controls;  // back to front
};

// A control of `kind` named `name` at its place in the client area; the rest as by default.
ControlDescription PlacedControl(std::string_view name, ControlKind kind, int left, int top,
                                 int width, int height);

// Makes the control as a child of `parent`, with its name, geometry, colours, font, caption,
// items and visibility. Returns the widget, or the IntervalTimer of a timer; nullptr for the two
// database kinds.
QObject* MakeControl(const ControlDescription& control, QWidget* parent);

}  // namespace platform

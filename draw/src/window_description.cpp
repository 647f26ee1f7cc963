/*
 * Holds the draw window's layout as plain data: the place, text, colours and font height of its
 * controls. Describe fills one FormDescription, with Label giving the text controls their common
 * shape and Hidden the ones that are not shown, and DrawWindowDescription hands out that single
 * result. Names that the handlers look up come from the header's constants, so the description and
 * the lookups cannot drift apart.
 */
#include "window_description.h"

#include "draw_texts.h"

namespace draw {
namespace {

using platform::ControlDescription;
using platform::ControlKind;
using platform::FormDescription;
using platform::PlacedControl;
using platform::Rgb;

constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kPanelRed{254, 0, 0};
constexpr Rgb kComboRed{255, 0, 0};

ControlDescription Label(const char* name, int left, int top, int width, int height,
                         std::string_view caption, Rgb color, int fontHeight) {
  ControlDescription control =
      PlacedControl(name, ControlKind::kTransparentLabel, left, top, width, height);
  control.caption = caption;
  control.textColor = color;
  control.fontHeight = fontHeight;
  return control;
}

// Place and size keep their defaults; a caller that wants a rectangle sets it on the result, as is
// done for the hot-key label.
ControlDescription Hidden(const char* name, ControlKind kind) {
  ControlDescription control;
  control.name = name;
  control.kind = kind;
  control.visible = false;
  return control;
}

FormDescription Describe() {
  FormDescription window;
  window.left = 50;
  window.top = 50;
  window.width = 1366;
  window.height = 768;
  window.frameless = true;
  window.title = "";
  window.backgroundPicture = ":/draw/background.jpg";
  auto& c = window.controls;
  // The width of 488 is the described one only: once the window is open the label is as wide as
  // the window, 1366.
  c.push_back(Label(kCompanyLabel, 0, 7, 488, 80, "", kYellow, 48));
  c.push_back(Label("透明标签3", 625, 72, 120, 56, kRollingAreaHeading, kYellow, 24));

  // The number panel: behind the five number labels, from the top of the first to three pixels
  // below the bottom of the last.
  ControlDescription panel = PlacedControl("画板1", ControlKind::kDrawingBoard, 380, 120, 612, 504);
  panel.background = kPanelRed;
  c.push_back(panel);
  // Uneven steps: labels 3/4 and 4/5 overlap by a pixel, 2 and 3 leave a gap of three.
  const int numberTops[5] = {120, 220, 323, 422, 521};
  // Labels 1 and 2 touch exactly (120 + 100 = 220), and label 5 ends at 521 + 100 = 621, within
  // the panel's 120 + 504 = 624.
  for (int j = 0; j < 5; ++j) {
    c.push_back(Label(kNumberLabels[j], 380, numberTops[j], 612, 100, "", kWhite, 56));
  }

  c.push_back(Label("透明标签4", 40, 584, 104, 40, kCountHeading, kWhite, 20));
  ControlDescription combo = PlacedControl(kCountComboBox, ControlKind::kComboBox, 43, 622, 45, 24);
  combo.items = {"1", "2", "3", "4", "5"};
  combo.textColor = kWhite;
  combo.background = kComboRed;
  combo.fontHeight = 16;
  c.push_back(combo);

  c.push_back(Label("透明标签2", 1104, 152, 104, 56, kWinnersHeading, kYellow, 24));
  ControlDescription log = PlacedControl(kLogBox, ControlKind::kEditBox, 1024, 200, 296, 424);
  log.textColor = kYellow;
  log.background = kPanelRed;
  log.verticalScrollBar = true;
  log.border = false;
  c.push_back(log);
  // Nothing writes this one: it stays empty.
  c.push_back(Label("透明标签_中奖总数", 1016, 624, 304, 40, "", kYellow, 19));

  ControlDescription hotKeys = Hidden(kHotKeyLabel, ControlKind::kHotKeyLabel);
  hotKeys.left = 224;
  hotKeys.top = 224;
  hotKeys.width = 80;
  hotKeys.height = 24;
  c.push_back(hotKeys);
  // Thirteen visible controls precede the hot-key label; with it, five timers, the connection and
  // the recordset the total is 21, which the window test checks.
  for (const char* timer : kTimers) c.push_back(Hidden(timer, ControlKind::kTimer));
  c.push_back(Hidden(kConnection, ControlKind::kDatabaseConnection));
  c.push_back(Hidden(kRecordset, ControlKind::kRecordset));
  return window;
}

}  // namespace

// Built on the first call and kept until the program exits, so callers may hold the reference.
const FormDescription& DrawWindowDescription() {
  static const FormDescription description = Describe();
  return description;
}

}  // namespace draw

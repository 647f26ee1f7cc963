/*
 * Builds the look of the settings window as plain data: frame, title and seven controls with their
 * places, captions and colours. SetupWindowDescription hands out a single description, which
 * Describe fills on the first call and later calls share by reference. Describe gets each control
 * from Control, which adds the looks to what PlacedControl returns.
 */
#include "drawsetup/setup_window_description.h"

#include <optional>
#include <string_view>

#include "drawsetup/setup_texts.h"

namespace drawsetup {
namespace {

using platform::ControlDescription;
using platform::ControlKind;
using platform::FormDescription;
using platform::PlacedControl;
using platform::Rgb;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlue{0, 0, 255};

// A colour passed as {} leaves that field empty rather than naming one: the buttons do so for both
// colours, the labels for the background.
ControlDescription Control(const char* name, ControlKind kind, int left, int top, int width,
                           int height, std::string_view caption, std::optional<Rgb> text,
                           std::optional<Rgb> background, int fontHeight) {
  ControlDescription control = PlacedControl(name, kind, left, top, width, height);
  control.caption = caption;
  control.textColor = text;
  control.background = background;
  control.fontHeight = fontHeight;
  return control;
}

FormDescription Describe() {
  // The size is the outer one: frame, title bar and menu bar included.
  FormDescription window;
  window.left = 50;
  window.top = 50;
  window.width = 389;
  window.height = 347;
  window.title = kWindowTitle;
  // In tab order for the controls that take the focus: name box, count box, save, clear.
  ControlDescription ticketCount =
      Control(kTicketCountBox, ControlKind::kEditBox, 96, 120, 200, 64, {}, kBlack, kWhite, 0);
  // Set afterwards because Control has no parameter for it.
  ticketCount.wholeNumbersOnly = true;
  // The note starts at y 216 while the buttons reach from 192 to 232, so they overlap by 16
  // pixels.
  window.controls = {
      Control("标签1", ControlKind::kLabel, 96, 8, 80, 24, kCompanyNameCaption, kBlack, {}, 0),
      Control(kCompanyNameBox, ControlKind::kEditBox, 96, 32, 200, 64, {}, kBlack, kWhite, 0),
      Control("标签2", ControlKind::kLabel, 96, 96, 80, 24, kTicketCountCaption, kBlack, {}, 0),
      ticketCount,
      Control(kSaveButton, ControlKind::kButton, 96, 192, 80, 40, kSaveCaption, {}, {}, 0),
      Control(kClearWinnersButton, ControlKind::kButton, 216, 192, 80, 40, kClearWinnersCaption, {},
              {}, 0),
      Control("透明标签1", ControlKind::kTransparentLabel, 0, 216, 384, 100, kCloseNote, kBlue, {},
              32),
  };
  return window;
}

}  // namespace

const FormDescription& SetupWindowDescription() {
  static const FormDescription description = Describe();
  return description;
}

}  // namespace drawsetup

// The settings window's description: the window and its seven controls, as data. SetupWindow makes
// the window from it; the controls' names are the widgets' object names.
#pragma once

#include "platform/form_description.h"

namespace drawsetup {

const platform::FormDescription& SetupWindowDescription();

// Names of the controls that the handlers reach.
inline constexpr const char* kCompanyNameBox = "编辑框_公司名称";
inline constexpr const char* kTicketCountBox = "编辑框_总抽奖人数";
inline constexpr const char* kSaveButton = "按钮_保存";
inline constexpr const char* kClearWinnersButton = "按钮_清空中奖信息";

}  // namespace drawsetup

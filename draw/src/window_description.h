// The draw window's description: the window and its 21 controls, as data. BuildControls (in
// draw_window.cpp) makes the window from it; the controls' names are the widgets' object names.
#pragma once

#include "platform/form_description.h"

namespace draw {

const platform::FormDescription& DrawWindowDescription();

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

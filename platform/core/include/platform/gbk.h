// The one place where GBK (code page 936) texts meet Qt and UTF-16.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

QString GbkToQString(std::string_view gbk);
std::string QStringToGbk(const QString& text);
std::u16string GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::u16string_view text);

}  // namespace platform

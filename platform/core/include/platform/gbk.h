// The one place where GBK (code page 936) texts meet Qt and UTF-16. Every conversion starts
// afresh: nothing of one text carries over into the next.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

QString GbkToQString(std::string_view gbk);
std::string QStringToGbk(const QString& text);
std::u16string GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::u16string_view text);
// Appends the GBK bytes of `text` to `gbk`: a caller converting many values into one buffer
// allocates only as that buffer grows.
void AppendUtf16AsGbk(std::u16string_view text, std::string& gbk);

}  // namespace platform

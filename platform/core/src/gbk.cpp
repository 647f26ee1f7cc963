// GBK here is Windows code page 936 exactly: Qt's ICU converter for "GBK" maps its user-defined
// areas and 0x80 (the euro sign) as Windows does, which glibc's iconv does not.
#include "platform/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "gbk_scan.h"

namespace platform {

QString GbkToQString(std::string_view gbk) {
  // A fresh converter per text (about a microsecond): no state carries over between texts.
  QStringDecoder decoder("GBK");
  Q_ASSERT(decoder.isValid());
  QString text = decoder.decode(QByteArrayView(gbk.data(), static_cast<qsizetype>(gbk.size())));
  // The converter holds a final lone lead byte back waiting for more input; show it as damage.
  if (gbk::EndsInTruncatedChar(gbk)) text.append(QChar::ReplacementCharacter);
  return text;
}

std::string QStringToGbk(const QString& text) {
  QStringEncoder encoder("GBK");
  Q_ASSERT(encoder.isValid());
  const QByteArray bytes = encoder.encode(text);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::u16string GbkToUtf16(std::string_view gbk) {
  const QString text = GbkToQString(gbk);
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

std::string Utf16ToGbk(std::u16string_view text) {
  return QStringToGbk(
      QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size())));
}

}  // namespace platform

// GBK here is Windows code page 936 exactly: Qt's ICU converter for "GBK" maps its user-defined
// areas and 0x80 (the euro sign) as Windows does, which glibc's iconv does not.
#include "platform/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

#include "gbk_scan.h"

namespace platform {

namespace {

// Opening an ICU converter looks its name up in ICU's tables, which costs far more than
// converting a short text. So each thread keeps one converter per direction, reset before every
// text so that nothing carries over from one text to the next (QStringConverter is reentrant,
// not thread-safe).
QStringDecoder& Decoder() {
  thread_local QStringDecoder decoder("GBK");
  Q_ASSERT(decoder.isValid());
  decoder.resetState();
  return decoder;
}

QStringEncoder& Encoder() {
  thread_local QStringEncoder encoder("GBK");
  Q_ASSERT(encoder.isValid());
  encoder.resetState();
  return encoder;
}

// Code page 936 keeps 0x00-0x7F as ASCII, so such texts need no converter at all; ticket numbers
// and most settings are of this kind.
bool IsAscii(std::string_view gbk) {
  return std::all_of(gbk.begin(), gbk.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

QStringView View(std::u16string_view text) {
  return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString GbkToQString(std::string_view gbk) {
  const auto size = static_cast<qsizetype>(gbk.size());
  if (IsAscii(gbk)) return QString::fromLatin1(gbk.data(), size);
  QString text = Decoder().decode(QByteArrayView(gbk.data(), size));
  // The converter holds a final lone lead byte back waiting for more input; show it as damage.
  if (gbk::EndsInTruncatedChar(gbk)) text.append(QChar::ReplacementCharacter);
  return text;
}

std::string QStringToGbk(const QString& text) {
  std::string gbk;
  AppendUtf16AsGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                       static_cast<std::size_t>(text.size())),
                   gbk);
  return gbk;
}

std::u16string GbkToUtf16(std::string_view gbk) {
  if (IsAscii(gbk)) return std::u16string(gbk.begin(), gbk.end());
  const QString text = GbkToQString(gbk);
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

std::string Utf16ToGbk(std::u16string_view text) {
  std::string gbk;
  AppendUtf16AsGbk(text, gbk);
  return gbk;
}

void AppendUtf16AsGbk(std::u16string_view text, std::string& gbk) {
  const std::size_t start = gbk.size();
  // ASCII is copied over as it is checked; a character past it sends the whole text to the
  // converter instead.
  const char16_t* in = text.data();
  const std::size_t count = text.size();
  gbk.resize(start + count);
  char* out = gbk.data() + start;
  std::size_t i = 0;
  for (; i < count && in[i] < 0x80; ++i) out[i] = static_cast<char>(in[i]);
  if (i == count) return;
  QStringEncoder& encoder = Encoder();
  gbk.resize(start + static_cast<std::size_t>(encoder.requiredSpace(View(text).size())));
  const char* end = encoder.appendToBuffer(gbk.data() + start, View(text));
  gbk.resize(static_cast<std::size_t>(end - gbk.data()));
}

}  // namespace platform

/*
 * Turns UTF-8 test text into GBK bytes by way of QString and the platform's converter.
 */
#include "test_support/gbk.h"

#include <QString>

#include "platform/gbk.h"

namespace test_support {

std::string Gbk(std::string_view utf8) {
  return platform::QStringToGbk(
      QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace test_support

#include "platform/web_address.h"

#include <QDesktopServices>
#include <QUrl>
#include <utility>

namespace platform {
namespace {

std::function<void(const std::string&)>& Opener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}

}  // namespace

void SetWebAddressOpenerForTesting(std::function<void(const std::string& url)> opener) {
  Opener() = std::move(opener);
}

void OpenWebAddress(const std::string& address) {
  const std::string url = "https://" + address;
  if (Opener()) {
    Opener()(url);
    return;
  }
  // The desktop's URL handler, never a shell command built from text.
  QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

}  // namespace platform

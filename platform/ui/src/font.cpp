/*
 * Asks fontconfig which family it prefers for Simplified Chinese and builds upright, normal-weight
 * fonts in it, sized in pixels.
 */
#include "platform/font.h"

#include <fontconfig/fontconfig.h>

#include <QStringList>

namespace platform {

QString DefaultChineseFamily() {
  // Asked once: the answer cannot change while the program runs.
  static const QString family = [] {
    QString result;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-cn"));
    if (pattern == nullptr) return result;
    // Both substitutions must come before the match, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult matchResult = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &matchResult);
    FcChar8* name = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
      // The name points into the match, so it is copied before the match is destroyed.
      result = QString::fromUtf8(reinterpret_cast<const char*>(name));
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return result;
  }();
  return family;
}

QFont ChineseFont(int pixelHeight) {
  QFont font;
  const QString family = DefaultChineseFamily();
  // Without a family, Qt's default one stays in place.
  if (!family.isEmpty()) font.setFamilies(QStringList{family});
  font.setPixelSize(pixelHeight);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

}  // namespace platform

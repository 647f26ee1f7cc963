// Fonts of controls that name no face: the system's default face for Simplified Chinese text.
#pragma once

#include <QFont>
#include <QString>

namespace platform {

// The family the system chooses by default for Simplified Chinese text; empty when it has none.
QString DefaultChineseFamily();

// Weight 400, upright, no underline or strike-out, `pixelHeight` pixels of character (em) height,
// in the default Simplified Chinese family.
QFont ChineseFont(int pixelHeight);

}  // namespace platform

// The winners table as a new winners database holds it: 中奖信息 with the one Text(255) column
// 中奖号码 and no rows. Its names are those of kWinnersTable and kWinnersColumn, in UTF-16.
#pragma once

#include "jet_builder/blank_database.h"

namespace shared {

inline jet::builder::BlankTable WinnersTable() { return {u"中奖信息", {{u"中奖号码", 255}}}; }

}  // namespace shared

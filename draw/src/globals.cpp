/*
 * Defines the shared draw state and empties it at program start and end.
 */
#include "globals.h"

namespace draw {

std::int32_t hotKeyStartId = 0;
std::int32_t hotKeyStopId = 0;
std::string totalParticipantsText;
TicketPool ticketPool;

void InitGlobals() {
  hotKeyStartId = 0;
  hotKeyStopId = 0;
  totalParticipantsText.clear();
  ticketPool.Clear();
}

void FreeGlobals() {
  // Swapping also releases the buffer, which clear() may keep.
  std::string().swap(totalParticipantsText);
  ticketPool.Clear();
}

}  // namespace draw

// The draw program's state that outlives a handler, besides what its controls hold.
#pragma once

#include <cstdint>
#include <string>

#include "ticket_pool.h"

namespace draw {

// The ids that the registrations of F1 and F2 returned.
extern std::int32_t hotKeyStartId;
extern std::int32_t hotKeyStopId;
// The ticket-count item as read at start-up.
extern std::string totalParticipantsText;
extern TicketPool ticketPool;

// Run first at program start, and at program end.
void InitGlobals();
void FreeGlobals();

}  // namespace draw

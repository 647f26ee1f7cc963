// The program's heap as the system sees it.
#pragma once

namespace os {

// Gives the memory that the allocator holds free back to the system: for a program that has
// just finished a large piece of work (the draw program's start-up reading many winners) and
// runs on with far less.
void ReturnFreeMemory();

}  // namespace os

/*
 * Hands free heap memory back to the system through glibc.
 */
#include "os/memory.h"

#include <malloc.h>

namespace os {

void ReturnFreeMemory() { ::malloc_trim(0); }

}  // namespace os

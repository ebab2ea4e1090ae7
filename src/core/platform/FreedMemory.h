#pragma once

// The room the program's heap keeps after what filled it was freed: the C library holds freed memory for the next
// allocations, page after page, as long as the process lives, spread over the heaps of every thread that allocated.
namespace FreedMemory {

// Gives the whole free pages of every heap back to the system. It walks every heap (some milliseconds): for a moment
// when a large part of what the screens held has just gone, not for every event.
void giveBack();

} // namespace FreedMemory

#pragma once

// The room the program's heap keeps after what filled it was freed: the C library holds freed memory for the next
// allocations, page after page, as long as the process lives, spread over the heaps of every thread that allocated.
namespace FreedMemory {

// Gives the whole free pages of every heap back to the system. It walks every heap (some milliseconds): for a moment
// when a large part of what the screens held has just gone, not for every event.
void giveBack();
// The same once the window's thread has nothing left to do, on a thread of its priority: giving back holds each
// heap's lock, which that thread would otherwise wait for in the middle of its work. Called from any thread; requests
// made meanwhile give back once.
void giveBackWhenIdle();

// Lets every thread of the program share at most that many heaps. The C library otherwise gives a heap of its own to
// each thread that finds the others busy, up to eight per processor, and every heap keeps its freed pages apart. Called
// before the program starts threads of its own: a heap made before stays in use.
void limitHeaps(int count);

} // namespace FreedMemory

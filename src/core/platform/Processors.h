#pragma once

// The processors the program may run on, and the place of its worker threads beside the window's.
namespace Processors {

// How many processors this process may use: those of its affinity (a program started with taskset, or in a
// container, may use fewer than the machine has), at least one.
int usable();

// Puts the calling thread below the window's thread, for good: work that can wait (folding texts, making keys and
// digests, a search's helpers) then never takes a processor from the window while it has work, and still has every
// processor that nothing else wants. Meant for worker threads only; cheap when called again on the same thread.
void lowerThisThread();

} // namespace Processors

#pragma once

// The processors the program may run on.
namespace Processors {

// How many processors this process may use: those of its affinity (a program started with taskset, or in a
// container, may use fewer than the machine has), at least one.
int usable();

} // namespace Processors

#pragma once

#include <QThreadPool>

// The work that can wait (search texts folded, list keys made ahead): it runs on threads of its own that yield the
// processors to the window's thread, so that on a computer of few processors, or one busy with other programs, the
// window answers first.
namespace BackgroundWork {

// The pool of that work; as many threads as the processors the program may use.
QThreadPool& pool();

// Whether this is the program's main thread, the window's.
bool onWindowThread();

// Called first by each task of the pool: the thread that runs it gives way to the others. Nothing on the program's
// main thread, which runs a task itself when it waits for one that had not started.
void yieldToWindow();

// How far the threads of the pool give way, as a nice value added to the program's.
inline constexpr int niceness = 10;

} // namespace BackgroundWork

#pragma once

// Makes a write of SQLite fail on purpose, as a full or failing disk would. Once installed it stands between
// every SQLite connection of the test process (the Qt driver's included) and the real file system; disarmed it
// changes nothing.
//
// Writes are counted from arming: every write of a page and every flush to disk counts as one. The Nth one fails,
// and so does every one after it until the disk is disarmed.
namespace FaultyDisk {

// Call before opening the stores under test; installing twice does nothing more.
void install();

void failFromWrite(int n);
// From now until disarmed, database files open read-only, as on a read-only medium or a file without write
// permission (which the root user of CI would not feel).
void openReadOnly();
void disarm();

// Writes seen since the disk was last armed or disarmed.
int writeCount();
// Whether a write was refused since then.
bool hasFailed();

} // namespace FaultyDisk

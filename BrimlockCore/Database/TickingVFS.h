#pragma once

namespace brimlock {

// The name of an SQLite VFS that reads as the default one does and calls ReadTicks::tick() after each
// read of a file and each look at a name: a statement can spend many reads in one step (a blob over
// many overflow pages), and on a slow share each may take long. It takes an absolute name as given. Registered on first use, from any thread; never the default.
// Every opening of a database in the library reader goes through it, so it is where SQLite starts.
const char* tickingVFS();

}  // namespace brimlock

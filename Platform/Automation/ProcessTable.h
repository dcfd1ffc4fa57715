#pragma once

#include <QByteArrayList>
#include <QString>

#include <cstddef>

// The running processes as /proc shows them. Only /proc is read: the link of a descriptor names its
// file without asking the file system the file is on, so a mount that stopped answering (a share gone
// quiet) holds none of this up. lsof is held up there for minutes even with -b, since it stats each
// open file.
namespace platform::ProcessTable {

// The kernel keeps at most this many bytes of a command name (/proc/<pid>/comm).
inline constexpr std::size_t kCommandNameLength = 15;

// Whether a process's command name is `name`, cut as the kernel cuts it.
bool hasProcessNamed(const QString& name);

// The files open in the processes whose command name begins with `name` (cut as the kernel cuts it,
// as lsof -c matches), ordered by process id, then descriptor. Each path is as the kernel names it:
// a file removed while open ends in " (deleted)"; a socket or pipe is "socket:[…]" or "pipe:[…]".
// The descriptors of a process the caller may not look into (another user's) are left out.
QByteArrayList openFilesOfProcessesNamed(const QString& name);

}  // namespace platform::ProcessTable

#pragma once

#include <QByteArrayList>
#include <QList>
#include <QUrl>

// Which library bundles a process has open, read from the paths of its open files.
namespace platform::OpenLibraryBundles {

// The command name of Final Cut Pro's process.
inline constexpr const char* kFinalCutProProcessName = "Final Cut Pro";

// The bundles of the event databases ("CurrentVersion.fcpevent") and library databases
// ("CurrentVersion.flexolibrary") among `openFiles` (absolute paths, as ProcessTable gives them), in
// their order, each once, as file URLs that keep the paths' bytes: a name need not be UTF-8. A
// database removed while open (its path ends in " (deleted)") is no database here: it must not send a
// library to a dead path. Nothing is asked of the file system, so a bundle on a share that stopped
// answering is still found.
QList<QUrl> inOpenFiles(const QByteArrayList& openFiles);

}  // namespace platform::OpenLibraryBundles

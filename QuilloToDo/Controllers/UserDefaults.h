#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace quillo {

// $XDG_CONFIG_HOME/QuilloToDo/QuilloToDo.conf (~/.config when the variable is unset).
QString userDefaultsPath();

// The user defaults every controller is given: one INI file (IniCoding.h). Values change in memory on
// the main thread; each change is written by a thread of this object's own, so that no fdatasync,
// rename or sync of the folder ever waits on the main thread: the whole file anew into a temporary
// file beside the file it replaces (through a symbolic link, the file it leads to), synced, renamed
// over it, and that folder synced. Writes go in the order the changes were made; one still waiting
// when a newer one comes is dropped for it. QSettings' own save never runs on the main thread (it
// would sync there): status() says nothing of the file, and sync() there saves nothing (save() does).
// While one lives, QSettings objects on the file read it only once (what the writer changed is
// what they hold already).
//
// A save that fails leaves the file as it was and what it would have written in memory, for the next
// change or the end of this object, which writes what the file does not hold yet and waits for it.
// The first failed save of the object's life is said once, on stderr and in the system log.
//
// QSettings objects opened elsewhere on the same file (another thread's) take format() from this one;
// they save as QSettings does, off the main thread.
class UserDefaults : public QSettings {
public:
    explicit UserDefaults(const QString& path = userDefaultsPath(), QObject* parent = nullptr);
    ~UserDefaults() override;

    // Writes what is in memory now, if the file does not hold it yet, and waits for it: whether the
    // file holds it then.
    bool save();

protected:
    bool event(QEvent* event) override;

private:
    class Writer;
    // Hands what is in memory to the writer when the file may not hold it.
    void queueSave();

    bool watchingForChanges_ = false;

    std::unique_ptr<Writer> writer_;
};

}  // namespace quillo

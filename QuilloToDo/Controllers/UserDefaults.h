#pragma once

#include <QSettings>
#include <QString>

namespace quillo {

// $XDG_CONFIG_HOME/QuilloToDo/QuilloToDo.conf (~/.config when the variable is unset).
QString userDefaultsPath();

// The user defaults every controller is given: one INI file (IniCoding.h). Each save writes the whole
// file anew into a temporary file that is renamed over the old one; here the rename happens only once
// every byte is on disk. QSettings::IniFormat cannot promise that: a file that fits its write buffer
// is written at the rename, and a failure there (a full disk) renames a short or empty file over the
// settings and reports success. A save that fails leaves the file as it was and what it would have
// written in memory, for the next save (this object saves what is left when it is destroyed). After a
// save that landed the folder is synced, so that the rename survives a power cut. The first failed
// save of the run is said once, on stderr and in the system log.
//
// QSettings objects opened elsewhere on the same file (another thread's) take format() from this one.
class UserDefaults : public QSettings {
public:
    explicit UserDefaults(const QString& path = userDefaultsPath(), QObject* parent = nullptr);
    ~UserDefaults() override;

protected:
    bool event(QEvent* event) override;

private:
    // Syncs the folder after a save that landed; reports a save that failed.
    void afterSave();
    // Once in the object's life, on stderr and in the system log.
    void report(const QString& why, const QString& outcome);

    bool reported_ = false;
};

}  // namespace quillo

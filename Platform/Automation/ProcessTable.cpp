#include "Platform/Automation/ProcessTable.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace platform::ProcessTable {

namespace {

namespace fs = std::filesystem;

// A number that names a process or a descriptor; nothing for any other entry.
std::optional<long> numberNamed(const fs::path& entry) {
    const std::string name = entry.filename().native();
    long number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error != std::errc() || end != name.data() + name.size() || name.empty()) return std::nullopt;
    return number;
}

// The entries of `directory` named by a number, in numeric order; none when it cannot be read (a
// process that ended meanwhile, or another user's descriptors).
std::vector<long> numberedEntries(const fs::path& directory) {
    std::vector<long> numbers;
    std::error_code error;
    fs::directory_iterator entries(directory, error);
    for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
        if (const auto number = numberNamed(entries->path())) numbers.push_back(*number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string commandName(long process) {
    std::ifstream comm("/proc/" + std::to_string(process) + "/comm");  // gone when the process has ended
    std::string command;
    std::getline(comm, command);
    return command;
}

std::string kernelCut(const QString& name) {
    return QFile::encodeName(name).toStdString().substr(0, kCommandNameLength);
}

}  // namespace

bool hasProcessNamed(const QString& name) {
    const std::string wanted = kernelCut(name);
    for (const long process : numberedEntries("/proc")) {
        if (commandName(process) == wanted) return true;
    }
    return false;
}

QByteArrayList openFilesOfProcessesNamed(const QString& name) {
    const std::string wanted = kernelCut(name);
    QByteArrayList files;
    for (const long process : numberedEntries("/proc")) {
        if (!commandName(process).starts_with(wanted)) continue;
        const fs::path descriptors = "/proc/" + std::to_string(process) + "/fd";
        for (const long descriptor : numberedEntries(descriptors)) {
            std::error_code error;
            const fs::path target = fs::read_symlink(descriptors / std::to_string(descriptor), error);
            if (!error) files.append(QByteArray::fromStdString(target.native()));
        }
    }
    return files;
}

}  // namespace platform::ProcessTable

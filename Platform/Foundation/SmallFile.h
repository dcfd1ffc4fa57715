#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

// What reading a small file whole found: the bytes, or why there are none. Read without waiting (a
// ReadOnlyFile), so that a named pipe in the way cannot hang the reader.
struct SmallFile {
    enum class State {
        // Nothing at the path, or a path through something that is not a folder.
        missing,
        // Something other than a regular file.
        notRegular,
        // Read whole into `bytes`.
        read,
        // A regular file larger than the reader's limit: not read.
        tooLarge,
        // Could not be opened or read: `error` says why. Also a symbolic link that leads nowhere (a
        // disk that is not mounted now): it is there, but what it leads to cannot be reached.
        failed,
    };
    State state = State::missing;
    std::string bytes;
    // The errno value of a failure.
    int error = 0;

    // The file at `path` read whole when it is a regular file of at most `maximumSize` bytes (also
    // when it grows while it is read).
    static SmallFile read(const std::filesystem::path& path, std::uintmax_t maximumSize);
};

}  // namespace platform

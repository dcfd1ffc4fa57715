#include "Platform/Foundation/SmallFile.h"

#include "Platform/Foundation/ReadOnlyFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace platform {

SmallFile SmallFile::read(const std::filesystem::path& path, std::uintmax_t maximumSize) {
    SmallFile file;
    const ReadOnlyFile opened(path);
    if (!opened.isOpen()) {
        const int error = opened.openError();
        struct stat link {};
        // What lstat finds is there, even when it leads nowhere: not known to be gone.
        if ((error != ENOENT && error != ENOTDIR) || ::lstat(path.c_str(), &link) == 0) {
            file.state = State::failed;
            file.error = error;
        }
        return file;
    }
    struct stat status {};
    if (::fstat(opened.descriptor(), &status) != 0) {
        file.state = State::failed;
        file.error = errno;
        return file;
    }
    if (!S_ISREG(status.st_mode)) {
        file.state = State::notRegular;
        return file;
    }
    if (static_cast<std::uintmax_t>(status.st_size) > maximumSize) {
        file.state = State::tooLarge;
        return file;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    std::array<char, 65536> chunk;
    for (;;) {
        const ssize_t got = ::read(opened.descriptor(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            file.state = State::failed;
            file.error = errno;
            return file;
        }
        if (got == 0) break;
        if (bytes.size() + static_cast<std::size_t>(got) > maximumSize) {
            file.state = State::tooLarge;
            return file;
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
    file.state = State::read;
    file.bytes = std::move(bytes);
    return file;
}

}  // namespace platform

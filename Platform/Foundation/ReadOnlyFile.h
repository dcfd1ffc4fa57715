#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace platform {

// A file opened for reading without waiting: a named pipe or a device put in a file's place answers
// at once instead of blocking the reader. Closed when it goes.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::filesystem::path& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool isOpen() const noexcept { return descriptor_ >= 0; }
    // Why it could not be opened (an errno value); 0 when open.
    int openError() const noexcept { return openError_; }
    int descriptor() const noexcept { return descriptor_; }
    // Nothing unless it is open and a regular file.
    std::optional<struct stat> regularStatus() const;
    // The bytes at `offset` filling `bytes` exactly, or false.
    template <std::size_t N>
    bool readAt(unsigned char (&bytes)[N], off_t offset) const {
        return readAt(bytes, N, offset);
    }

private:
    bool readAt(unsigned char* bytes, std::size_t size, off_t offset) const;

    int descriptor_ = -1;
    int openError_ = 0;
};

}  // namespace platform

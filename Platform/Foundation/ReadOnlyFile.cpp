#include "Platform/Foundation/ReadOnlyFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path)
    : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)),
      openError_(descriptor_ < 0 ? errno : 0) {}

ReadOnlyFile::~ReadOnlyFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::optional<struct stat> ReadOnlyFile::regularStatus() const {
    struct stat status {};
    if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return status;
}

bool ReadOnlyFile::readAt(unsigned char* bytes, std::size_t size, off_t offset) const {
    return ::pread(descriptor_, bytes, size, offset) == static_cast<ssize_t>(size);
}

}  // namespace platform

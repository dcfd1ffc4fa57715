#include "Platform/Bookmark/Bookmark.h"

#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace platform::Bookmark {

namespace {

constexpr std::array<char, 4> kMagic{'Q', 'T', 'B', 'M'};
constexpr std::uint16_t kVersion = 1;
constexpr qsizetype kHeaderSize = 4 + 2 + 8 + 8 + 4;

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

std::optional<FileIdentity> identity(const char* path) {
    struct stat status {};
    if (::stat(path, &status) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

template <class T>
void append(QByteArray& out, T value) {
    std::array<char, sizeof(T)> bytes{};
    qToBigEndian(value, bytes.data());
    out.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

template <class T>
T read(const QByteArray& data, qsizetype offset) {
    return qFromBigEndian<T>(data.constData() + offset);
}

}  // namespace

std::optional<QByteArray> create(const std::filesystem::path& absolutePath) {
    const QByteArray path = QByteArray::fromStdString(absolutePath.native());
    if (!path.startsWith('/') || path.contains('\0')) return std::nullopt;
    const auto file = identity(path.constData());
    if (!file) return std::nullopt;
    QByteArray data;
    data.reserve(kHeaderSize + path.size());
    data.append(kMagic.data(), static_cast<qsizetype>(kMagic.size()));
    append(data, kVersion);
    append(data, file->device);
    append(data, file->inode);
    append(data, static_cast<std::uint32_t>(path.size()));
    data.append(path);
    return data;
}

std::optional<std::filesystem::path> pathOf(const QByteArray& data) {
    // The header is complete and is ours, in the one version there is.
    if (data.size() < kHeaderSize) return std::nullopt;
    if (std::memcmp(data.constData(), kMagic.data(), kMagic.size()) != 0) return std::nullopt;
    if (read<std::uint16_t>(data, 4) != kVersion) return std::nullopt;
    // The path fills the rest exactly: no truncation, nothing appended.
    const std::uint32_t length = read<std::uint32_t>(data, 22);
    if (static_cast<std::uint64_t>(length) != static_cast<std::uint64_t>(data.size() - kHeaderSize))
        return std::nullopt;
    const QByteArray path = data.mid(kHeaderSize);
    // An absolute path without NUL bytes, which the system could not take.
    if (!path.startsWith('/') || path.contains('\0')) return std::nullopt;
    return path.toStdString();
}

bool startAccessing(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    return ::access(path.c_str(), R_OK | X_OK) == 0;
}

}  // namespace platform::Bookmark

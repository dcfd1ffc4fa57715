#pragma once

#include <QByteArray>

#include <filesystem>
#include <optional>

// What stands in for the platform's security-scoped bookmarks: a small versioned blob that names a
// file by absolute path and remembers the device and inode it had when the bookmark was made.
//
// Layout (big-endian): "QTBM", version u16 (1), device u64, inode u64, path length u32, path bytes
// (the file system's own, which need not be UTF-8). Nothing may follow the path.
namespace platform::Bookmark {

// Nothing for a relative path or one that does not exist.
std::optional<QByteArray> create(const std::filesystem::path& absolutePath);
// The path a well-formed blob names, read from the blob alone: nothing on disk is touched, so it
// answers also while the disk or share the path is on does not. Nothing for a malformed blob.
std::optional<std::filesystem::path> pathOf(const QByteArray& data);
// Whether the application may read the bundle: it must be a readable, listable directory.
bool startAccessing(const std::filesystem::path& path);

}  // namespace platform::Bookmark

#pragma once

#include <QString>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The one boundary between the core's text (UTF-8 std::string) and paths (std::filesystem::path)
// and Qt's QString. Ill-formed UTF-8 becomes U+FFFD on the way in, as everywhere else in the core.
namespace platform {

QString toQString(std::string_view utf8);
std::optional<QString> toQString(const std::optional<std::string>& utf8);
std::string toStdString(const QString& text);

// Through QFile's file-name encoding, UTF-8: bytes of a name that are not UTF-8 become U+FFFD, and
// the path made back from the text names another file. Fine for showing a path.
QString toQString(const std::filesystem::path& path);
std::filesystem::path toPath(const QString& path);

// A file URL keeps a path's bytes, percent-encoded: paths that may name a file whose name is not
// UTF-8 cross Qt as URLs. The URL of a UTF-8 path equals QUrl::fromLocalFile's; a relative path gives
// QUrl::fromLocalFile's URL of its text.
QUrl toFileURL(const std::filesystem::path& path);
// The path of a local file URL, byte for byte.
std::filesystem::path toPath(const QUrl& fileURL);

}  // namespace platform

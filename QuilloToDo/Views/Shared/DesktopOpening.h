#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quillo {

// Hands `url` to the desktop (QDesktopServices): a folder to the file manager, a web page to the
// browser. When nothing on this system can take it (no xdg-open or browser to start), the short
// message a window shows instead, naming what could not be opened so it can be copied. An opener
// that starts and then fails is not seen.
std::optional<QString> openOnDesktop(const QUrl& url);

}  // namespace quillo

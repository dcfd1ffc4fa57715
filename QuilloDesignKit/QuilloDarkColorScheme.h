#pragma once

class QApplication;

namespace quillo {

// Both programs always run in the dark colour scheme: the Fusion style with a dark palette built
// from the design tokens, so that dialogs, sheets, the settings window and the extension's panel
// match the main window.
void applyDarkColorScheme(QApplication& application);

}  // namespace quillo

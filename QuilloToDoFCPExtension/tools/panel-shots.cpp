// quillotodo-panel-shots: the extension's panel as screenshots, in the dark colour scheme the program
// runs in.
//   quillotodo-panel-shots BUNDLE --screenshots DIRECTORY
// writes panel-waiting-no-dnssd.png (no DNS-SD daemon answers: the bus is pointed at nothing),
// panel-list.png (the bundle's to-dos) and panel-no-host.png; scripts/screenshots runs it over the
// demo library.

#include "QuilloToDoFCPExtension/QuilloToDoFCPExtensionViewController.h"

#include "Platform/FCPXHost/FCPXHost.h"
#include "Platform/FCPXHost/StandInHost.h"
#include "QuilloDesignKit/QuilloDarkColorScheme.h"
#include "QuilloToDoKit/QuilloToDoScan/TodoScanner.h"
#include "testing/ScreenshotRun.h"

#include <QApplication>
#include <QLabel>

#include <sstream>

using namespace quillo;

int main(int argc, char** argv) {
    // Read once a process: no daemon answers, and no server of another run can feed the panel.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quillo-panel-shots");
    QApplication application(argc, argv);
    applyDarkColorScheme(application);
    ScreenshotRun shots(QApplication::arguments(), ScreenshotRun::Operand::bundle);
    if (const auto failure = shots.failure("quillotodo-panel-shots BUNDLE --screenshots DIRECTORY", true))
        return *failure;

    const auto items = TodoScanner().scan({shots.library()});

    std::ostringstream playheadMoves;
    platform::StandInHost host("Interview Cut v3", playheadMoves);
    platform::setProExtensionHostSingleton(&host);
    {
        QuilloToDoFCPExtensionViewController panel;
        panel.show();
        shots.shoot(panel, "panel-waiting-no-dnssd", [&] { return panel.dnssdNoteLabel()->isVisible(); });
        panel.didReceive(items);
        shots.shoot(panel, "panel-list");
    }
    platform::setProExtensionHostSingleton(nullptr);
    {
        QuilloToDoFCPExtensionViewController panel;
        panel.show();
        panel.didReceive(items);
        shots.shoot(panel, "panel-no-host", [&] {
            return panel.statusLabel()->text() == QStringLiteral("Failed to connect to Final Cut Pro");
        });
    }
    return shots.status();
}

// The workflow extension's panel as a program of its own. Outside the editing application there is
// no host: the panel says so and still shows the list. `--stand-in-host NAME` gives it a host whose
// active sequence is NAME and which prints each playhead move as "playhead VALUE/TIMESCALE".
#include "QuilloToDoFCPExtension/QuilloToDoFCPExtensionViewController.h"

#include "Platform/CommandLine/WindowedCommandLine.h"
#include "Platform/FCPXHost/FCPXHost.h"
#include "Platform/FCPXHost/StandInHost.h"
#include "Platform/QtBridge/QtText.h"
#include "QuilloDesignKit/QuilloDarkColorScheme.h"

#include <QApplication>

#include <iostream>
#include <memory>

namespace {

const QCommandLineOption kStandInHost(
    QStringLiteral("stand-in-host"),
    QStringLiteral("Run with a stand-in host whose active sequence is NAME; it prints each playhead move."),
    QStringLiteral("NAME"));

// Read before the application object exists: --help, --version and a wrong argument need no display.
platform::WindowedCommandLine commandLine() {
    return {QStringLiteral("QuilloToDoFCPExtension"),
            QStringLiteral(QUILLO_APP_VERSION),
            QStringLiteral("The QuilloToDo panel for the editor's timeline."),
            {kStandInHost}};
}

}  // namespace

int main(int argc, char** argv) {
    platform::WindowedCommandLine arguments = commandLine();
    if (const auto status = arguments.read(argc, argv)) return *status;
    QApplication application(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("quillotodo-fcp-extension"));
    quillo::applyDarkColorScheme(application);

    std::unique_ptr<platform::StandInHost> host;
    if (arguments.isSet(kStandInHost)) {
        host = std::make_unique<platform::StandInHost>(platform::toStdString(arguments.value(kStandInHost)), std::cout);
        platform::setProExtensionHostSingleton(host.get());
    }

    int status = 0;
    {
        quillo::QuilloToDoFCPExtensionViewController panel;
        panel.show();
        status = QApplication::exec();
    }
    platform::setProExtensionHostSingleton(nullptr);
    return status;
}

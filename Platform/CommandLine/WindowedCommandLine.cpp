#include "Platform/CommandLine/WindowedCommandLine.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>
#include <cstdio>
#include <utility>

namespace platform {

namespace {

struct QtOption {
    const char* name;
    const char* valueName;  // nullptr: a flag
    const char* description;
};

// What QGuiApplication, QApplication and the xcb platform of Qt 6.4 take out of argv before the
// program reads it, with the texts Qt's own --help-all gives where it lists them.
constexpr auto kQtOptions = std::to_array<QtOption>({
    {"platform", "platformName[:options]",
     "QPA plugin. See QGuiApplication documentation for available options for each plugin."},
    {"platformpluginpath", "path", "Path to the platform plugins."},
    {"platformtheme", "theme", "Platform theme."},
    {"plugin", "plugin", "Additional plugins to load, can be specified multiple times."},
    {"qwindowgeometry", "geometry", "Window geometry for the main window, using the X11-syntax, like 100x100+50+50."},
    {"qwindowicon", "icon", "Default window icon."},
    {"qwindowtitle", "title", "Title of the first window."},
    {"reverse", nullptr, "Sets the application's layout direction to Qt::RightToLeft (debugging helper)."},
    {"session", "session", "Restores the application from an earlier session."},
    {"qmljsdebugger", "value", "Activates the QML/JS debugger with a specified port."},
    {"style", "style", "The widget style."},
    {"stylesheet", "file", "The widgets' style sheet."},
    {"widgetcount", nullptr, "Prints how many widgets remain at the end (debugging helper)."},
    {"display", "display", "The X11 display to use."},
    {"geometry", "geometry", "Window geometry for the main window (X11)."},
    {"name", "name", "The application's instance name (X11)."},
    {"title", "title", "Title of the first window (X11)."},
    {"visual", "id", "The X11 visual to use."},
    {"nograb", nullptr, "Never grabs the mouse or the keyboard (X11, debugging helper)."},
    {"dograb", nullptr, "Grabs the mouse and the keyboard even under a debugger (X11)."},
    {"qdevel", nullptr, "Shows a window's properties (X11, debugging helper)."},
    {"testability", nullptr, "Loads the testability plugin."},
});

void printTo(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

}  // namespace

WindowedCommandLine::WindowedCommandLine(const QString& name, const QString& version, QString description,
                                         QList<QCommandLineOption> options)
    : description_(std::move(description)), options_(std::move(options)) {
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(version);
    declare(parser_, false);
}

void WindowedCommandLine::declare(QCommandLineParser& parser, bool showQtOptions) const {
    // Qt's options are written with one dash ("-platform xcb").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(description_);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions(options_);
    for (const QtOption& qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name), QString::fromLatin1(qt.description));
        if (qt.valueName) option.setValueName(QString::fromLatin1(qt.valueName));
        if (!showQtOptions) option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

std::optional<int> WindowedCommandLine::read(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString name = QCoreApplication::applicationName();
    const auto wrong = [&](const QString& problem) {
        printTo(stderr, name + QStringLiteral(": ") + problem + QStringLiteral("\nTry '") + name +
                            QStringLiteral(" --help' for more.\n"));
        return 2;
    };
    if (!parser_.parse(arguments)) return wrong(parser_.errorText());
    if (!parser_.positionalArguments().isEmpty())
        return wrong(QStringLiteral("unexpected argument '%1'.").arg(parser_.positionalArguments().constFirst()));

    if (parser_.isSet(QStringLiteral("version"))) {
        printTo(stdout, name + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
        return 0;
    }
    const bool helpAll = parser_.isSet(QStringLiteral("help-all"));
    if (!helpAll && !parser_.isSet(QStringLiteral("help"))) return std::nullopt;
    // The help's usage line names the program as an application object's first argument gives it;
    // this one needs no display.
    QByteArray programName = name.toLocal8Bit();
    char* probeArguments[] = {programName.data(), nullptr};
    int probeCount = 1;
    QCoreApplication probe(probeCount, probeArguments);
    if (!helpAll) {
        printTo(stdout, parser_.helpText());
        return 0;
    }
    QCommandLineParser all;
    declare(all, true);
    printTo(stdout, all.helpText());
    return 0;
}

}  // namespace platform

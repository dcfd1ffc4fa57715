#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <optional>

namespace platform {

// The command line of a program with windows, read before its QApplication exists, so that --help,
// --version and a wrong argument end the program without reaching a display. Qt's own options
// (-platform, -style, -display, ...) pass, for the QApplication that takes them out of argv;
// --help-all lists them. The program takes options only, no operands.
class WindowedCommandLine {
public:
    // Sets the application's name and version, which the help and the version print.
    WindowedCommandLine(const QString& name, const QString& version, QString description,
                        QList<QCommandLineOption> options);

    // The exit status when the program ends here: 0 after printing the help or the version on
    // stdout, 2 after naming a wrong argument (an unknown option, an option without its value, an
    // operand) on stderr. Empty when the program goes on.
    std::optional<int> read(int argc, char** argv);

    bool isSet(const QCommandLineOption& option) const { return parser_.isSet(option); }
    QString value(const QCommandLineOption& option) const { return parser_.value(option); }

private:
    void declare(QCommandLineParser& parser, bool showQtOptions) const;

    QString description_;
    QList<QCommandLineOption> options_;
    QCommandLineParser parser_;
};

}  // namespace platform

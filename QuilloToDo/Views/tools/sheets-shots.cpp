// quillo-sheets-shots: the settings window and the two sheets over a library, as screenshots.
//   quillo-sheets-shots BUNDLE --screenshots DIRECTORY
// writes settings.png, about.png, feedback*.png and export-*.png (export-done-cannot-open.png: "Open
// Reminders" where nothing opens a folder; export-another-copy.png: another copy holds the reminders
// folder); scripts/screenshots runs it over the demo
// library. Settings, reminders and feedback live in a temporary folder: nothing of the user's is read.

#include "QuilloDesignKit/QuilloDarkColorScheme.h"
#include "QuilloToDo/Views/Sheets/FeedbackSheet.h"
#include "QuilloToDo/Views/Sheets/RemindersExportSheet.h"
#include "QuilloToDo/Views/SettingsWindow/AboutDialog.h"
#include "QuilloToDo/Views/SettingsWindow/SettingsView.h"

#include "Platform/QtBridge/QtText.h"
#include "Platform/Reminders/ReminderStore.h"
#include "Platform/Reminders/ReminderStoreLock.h"
#include "QuilloToDo/Controllers/LibraryController.h"
#include "QuilloToDo/Services/FeedbackService.h"
#include "QuilloToDo/Services/RemindersExportService.h"
#include "QuilloToDo/Settings/WindowSettings.h"
#include "QuilloDesignKit/QuilloColor.h"
#include "QuilloDesignKit/QuilloHudBackground.h"
#include "QuilloToDo/Views/tools/ShotsLibrary.h"
#include "testing/ScreenshotRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace quillo;

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("QUILLOTODO_REMINDERS_DIR", QFile::encodeName(home.filePath(QStringLiteral("calendars"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLO_APP_VERSION));
    applyDarkColorScheme(application);
    ScreenshotRun shots(QApplication::arguments(), ScreenshotRun::Operand::bundle);
    if (const auto failure = shots.failure("quillo-sheets-shots BUNDLE --screenshots DIRECTORY", true)) return *failure;

    QSettings defaults(home.filePath(QStringLiteral("QuilloToDo.conf")), QSettings::IniFormat);
    WindowSettings settings(defaults);
    LibraryController libraries(defaults);
    ShotsLibrary library(shots.library());
    const FeedbackSources sources{&libraries, &library.index, &library.ipcServer, &library.locator};
    RemindersExportService remindersExport(&defaults, ReminderMappingFile::defaultPath());

    // The window the sheets belong to, painted as the main window's background by default.
    QuilloHudBackground window(*Color::fromHex(QStringLiteral("#0D0D0D")), 0.95);
    window.setProperty(FeedbackSheet::kMainWindowProperty, true);
    window.resize(900, 620);
    window.show();

    {
        SettingsView view(sources, settings, remindersExport);
        view.show();
        shots.shoot(view, "settings", [&] { return QTest::qWaitForWindowExposed(&view); });
    }
    {
        AboutDialog about;
        about.show();
        shots.shoot(about, "about", [&] { return QTest::qWaitForWindowExposed(&about); });
    }

    auto* feedback = new FeedbackSheet(sources, QString(), &window);
    feedback->open();
    feedback->findChild<QPlainTextEdit*>()->setPlainText(
        QStringLiteral("The Reel 2 timeline shows its chapter markers twice."));
    const QString system = FeedbackService::osVersion();
    const auto showsSystem = [&] {
        const auto labels = feedback->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* label) { return label->text() == system; });
    };
    shots.shoot(*feedback, "feedback", showsSystem);
    feedback->findChild<QCheckBox*>()->setChecked(true);
    ScreenshotRun::settle([&] { return feedback->screenshotData().has_value(); });
    feedback->findChild<QLineEdit*>()->setText(QStringLiteral("editor@example.org"));
    shots.shoot(*feedback, "feedback-screenshot");
    feedback->close();

    std::vector<TodoItem> shown(library.index.items().begin(), library.index.items().end());
    auto* exportSheet = new RemindersExportSheet(shown, remindersExport, &window);
    exportSheet->open();
    shots.shoot(*exportSheet, "export-new-list");
    exportSheet->setTarget(RemindersExportSheet::Target::existingList);
    shots.shoot(*exportSheet, "export-existing-list-before-access");
    exportSheet->setTarget(RemindersExportSheet::Target::newList);
    exportSheet->runPrimaryAction();
    shots.shoot(*exportSheet, "export-done",
                [&] { return !exportSheet->isExporting() && !exportSheet->status().isEmpty(); });
    // "Open Reminders" where nothing can open a folder.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", home.filePath(QStringLiteral("empty")).toLocal8Bit());
    for (QPushButton* button : exportSheet->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Open Reminders")) button->click();
    }
    qputenv("PATH", path);
    shots.shoot(*exportSheet, "export-done-cannot-open");
    exportSheet->close();

    auto* again = new RemindersExportSheet(shown, remindersExport, &window);
    again->open();
    again->setTarget(RemindersExportSheet::Target::existingList);
    shots.shoot(*again, "export-existing-list", [&] { return !remindersExport.availableLists().isEmpty(); });
    again->close();

    // Another copy holds the reminders folder.
    auto* waiting = new RemindersExportSheet(shown, remindersExport, &window);
    waiting->open();
    {
        const platform::ReminderStoreLock otherCopy(platform::toPath(remindersExport.folder()), [] { return true; });
        remindersExport.setLockWait(std::chrono::milliseconds(200));
        waiting->runPrimaryAction();
        shots.shoot(*waiting, "export-another-copy",
                    [&] { return !waiting->isExporting() && !waiting->status().isEmpty(); });
    }
    waiting->close();
    return shots.status();
}

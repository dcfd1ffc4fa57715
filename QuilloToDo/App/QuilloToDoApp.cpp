#include "QuilloToDo/App/QuilloToDoApp.h"

#include "Platform/Reminders/ReminderStore.h"
#include "Platform/Updater/Updater.h"
#include "Platform/WindowSystem/WindowActivation.h"
#include "QuilloDesignKit/QuilloSymbol.h"
#include "QuilloToDo/Controllers/IndexController.h"
#include "QuilloToDo/Controllers/LibraryController.h"
#include "QuilloToDo/Controllers/MarkerFilterController.h"
#include "QuilloToDo/Controllers/PostlabLibraryLocator.h"
#include "QuilloToDo/Services/RemindersExportService.h"
#include "QuilloToDo/Settings/AppNotifications.h"
#include "QuilloToDo/Settings/NotificationNames.h"
#include "QuilloToDo/Settings/WindowSettings.h"
#include "QuilloToDo/Views/Sheets/FeedbackSheet.h"
#include "QuilloToDo/Views/Shell/MainWindow.h"
#include "QuilloToDo/Views/Shell/MainWindowSheets.h"
#include "QuilloToDo/Views/Shared/MenuShortcuts.h"
#include "QuilloToDo/Views/SettingsWindow/AboutDialog.h"
#include "QuilloToDo/Views/SettingsWindow/SettingsView.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QSettings>
#include <QSystemTrayIcon>

#include <malloc.h>

namespace quillo {

namespace {

// Blocks of 256 KiB and more are mapped each on its own and unmapped when freed. glibc's threshold
// otherwise rises to the largest block freed so far, after which the scans' indexes, arenas and
// lists come from the per-thread heaps, which keep that room long after (some 70 MiB at 80,000
// markers). A lower threshold keeps less still but maps and faults in so many blocks that the
// launch slows by a tenth.
void returnLargeBlocksToTheSystem() { mallopt(M_MMAP_THRESHOLD, 256 * 1024); }

}  // namespace

QuilloToDoApp::QuilloToDoApp(QSettings& defaults, Options options, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      options_(std::move(options)),
      updater_(new platform::Updater(
          options_.updateFeedURL.isEmpty() ? platform::Updater::configuredFeedURL() : options_.updateFeedURL,
          QCoreApplication::applicationVersion(), this)),
      libraryController_(new LibraryController(defaults, platform::FinalCutProAutomation(), this)),
      indexController_(new IndexController(this)),
      filterController_(new MarkerFilterController(defaults, this)),
      ipcServer_(new TodoIPCServer(this, options_.announcement)),
      postlabLocator_(new PostlabLibraryLocator(this)),
      windowSettings_(new WindowSettings(defaults, this)),
      remindersExport_(new RemindersExportService(&defaults, ReminderMappingFile::defaultPath(), nullptr, this)) {
    returnLargeBlocksToTheSystem();
    // The filter's first pass over a new list, and its roles, then need no walk on the main thread.
    indexController_->setPreparation(
        [filter = filterController_](const std::shared_ptr<const TodoItems>& items) { return filter->prepare(items); });
    // The weights the main window draws nearly all its symbols at, the most used first.
    QuilloSymbol::prepareShapes({QFont::Medium, QFont::Normal});
    launchTask_.setSingleShot(true);
    launchTask_.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 5 % early: never before 3 s
    connect(&launchTask_, &QTimer::timeout, this, &QuilloToDoApp::startUpdaterNow);
    createCommands();
}

QuilloToDoApp::~QuilloToDoApp() {
    // The windows use the controllers: they go first.
    delete aboutDialog_;
    delete settingsWindow_;
    delete mainWindow_;
}

void QuilloToDoApp::createCommands() {
    checkForUpdates_ = new QAction(QStringLiteral("Check for Updates …"), this);
    connect(checkForUpdates_, &QAction::triggered, updater_, &platform::Updater::checkForUpdates);

    exportReminders_ = new QAction(QStringLiteral("Export Shown To-Dos as Reminders List …"), this);
    exportReminders_->setShortcut(MenuShortcuts::exportReminders());
    connect(exportReminders_, &QAction::triggered, this,
            [] { AppNotifications::defaultCenter().post(NotificationName::kShowRemindersExportSheet); });

    sendFeedback_ = new QAction(QStringLiteral("Send Feedback …"), this);
    sendFeedback_->setShortcut(MenuShortcuts::sendFeedback());
    connect(sendFeedback_, &QAction::triggered, this,
            [] { AppNotifications::defaultCenter().post(NotificationName::kShowFeedbackSheet); });

    settings_ = new QAction(QStringLiteral("Settings …"), this);
    settings_->setShortcut(MenuShortcuts::settings());
    connect(settings_, &QAction::triggered, this, [this] { showSettings(); });

    // The main window's closing only hides it: quitting is the one way to end the program.
    quit_ = new QAction(QStringLiteral("Quit"), this);
    quit_->setShortcut(MenuShortcuts::quit());
    connect(quit_, &QAction::triggered, this, [] { QCoreApplication::quit(); });

    about_ = new QAction(QStringLiteral("About QuilloToDo"), this);
    connect(about_, &QAction::triggered, this, [this] { showAbout(); });

    for (QAction* action : {checkForUpdates_, exportReminders_, sendFeedback_, settings_, about_, quit_}) {
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setShortcutVisibleInContextMenu(true);
    }
    const auto separator = [this] {
        auto* line = new QAction(this);
        line->setSeparator(true);
        return line;
    };
    commands_ = {settings_,        separator(), exportReminders_, sendFeedback_, separator(),
                 checkForUpdates_, about_,      separator(),      quit_};
}

void QuilloToDoApp::offerCommands(QWidget* window) const {
    // No window shows a menu bar: the shortcuts work from every window, and the main window lists
    // the commands in its menu button and its context menu.
    window->addActions(commands_);
}

MainWindow& QuilloToDoApp::showMainWindow() {
    if (!mainWindow_) {
        MainWindowParts parts{
            .libraries = *libraryController_,
            .index = *indexController_,
            .filter = *filterController_,
            .ipcServer = *ipcServer_,
            .locator = *postlabLocator_,
            .settings = *windowSettings_,
            .remindersExport = *remindersExport_,
        };
        mainWindow_ = new MainWindow(std::move(parts));
        mainWindow_->setProperty(FeedbackSheet::kMainWindowProperty, true);
        mainWindow_->setContextMenuPolicy(Qt::ActionsContextMenu);
        offerCommands(mainWindow_);
        new MainWindowSheets(*mainWindow_,
                             FeedbackSources{libraryController_, indexController_, ipcServer_, postlabLocator_},
                             *indexController_, *filterController_);
        mainWindow_->installEventFilter(this);
    }
    platform::bringWindowForward(mainWindow_);
    return *mainWindow_;
}

SettingsView& QuilloToDoApp::showSettings() {
    if (!settingsWindow_) {
        settingsWindow_ =
            new SettingsView(FeedbackSources{libraryController_, indexController_, ipcServer_, postlabLocator_},
                             *windowSettings_, *remindersExport_);
        settingsWindow_->setAttribute(Qt::WA_DeleteOnClose);
        settingsWindow_->setWindowTitle(QStringLiteral("Settings"));
        offerCommands(settingsWindow_);
    }
    platform::bringWindowForward(settingsWindow_);
    return *settingsWindow_;
}

AboutDialog& QuilloToDoApp::showAbout() {
    if (!aboutDialog_) {
        aboutDialog_ = new AboutDialog;
        aboutDialog_->setAttribute(Qt::WA_DeleteOnClose);
        offerCommands(aboutDialog_);
    }
    platform::bringWindowForward(aboutDialog_);
    return *aboutDialog_;
}

void QuilloToDoApp::showStatusIconWhileHidden() {
    const bool hidden = mainWindow_ && !mainWindow_->isVisible();
    if (!hidden) {
        if (statusIcon_) statusIcon_->hide();
        return;
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    if (!statusIcon_) {
        statusIcon_ = new QSystemTrayIcon(
            QIcon::fromTheme(QStringLiteral("quillotodo"), QIcon(QStringLiteral(":/quillotodo/quillotodo.svg"))), this);
        statusIcon_->setToolTip(QStringLiteral("QuilloToDo"));
        statusMenu_ = std::make_unique<QMenu>();
        connect(statusMenu_->addAction(QStringLiteral("Show QuilloToDo")), &QAction::triggered, this,
                [this] { showMainWindow(); });
        statusMenu_->addAction(quit_);
        statusIcon_->setContextMenu(statusMenu_.get());
        connect(statusIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) showMainWindow();
        });
    }
    statusIcon_->show();
}

bool QuilloToDoApp::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the main window only. qobject_cast, not the QPointer: events still arrive while
    // the window is being destroyed, when it is no longer a MainWindow.
    const bool fromMainWindow = qobject_cast<MainWindow*>(watched) != nullptr;
    if (fromMainWindow && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // Once the change has taken: a minimised window gets a Hide too but stays visible.
        QMetaObject::invokeMethod(this, &QuilloToDoApp::showStatusIconWhileHidden, Qt::QueuedConnection);
    }
    if (fromMainWindow && event->type() == QEvent::Show) {
        onMainWindowAppear();
    } else if (fromMainWindow && event->type() == QEvent::Close && launchTask_.isActive()) {
        // The window went away before the delay ran out: the updater starts at once.
        launchTask_.stop();
        startUpdaterNow();
    }
    return QObject::eventFilter(watched, event);
}

void QuilloToDoApp::onMainWindowAppear() {
    ipcServer_->start();
    postlabLocator_->setOnLocated([libraries = QPointer(libraryController_)](const QString& name, const QUrl& url) {
        if (libraries) libraries->updateLiveURL(name, url);
    });
    postlabLocator_->startPolling(kLocatorPollIntervalSeconds);
    launchTask_.start(options_.updaterStartDelay);
    Q_EMIT mainWindowAppeared();
}

void QuilloToDoApp::startUpdaterNow() { updater_->startUpdater(); }

}  // namespace quillo

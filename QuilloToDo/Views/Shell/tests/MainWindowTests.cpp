#include "QuilloToDo/Views/Shell/MainWindow.h"

#include "QuilloDesignKit/QuilloAnimation.h"
#include "QuilloDesignKit/QuilloButton.h"
#include "QuilloDesignKit/QuilloCountBadge.h"
#include "QuilloDesignKit/QuilloFloatingPanel.h"
#include "QuilloDesignKit/QuilloSplitShell.h"
#include "QuilloDesignKit/QuilloSymbolButton.h"
#include "QuilloDesignKit/QuilloTooltip.h"
#include "QuilloDesignKit/QuilloTooltipPill.h"
#include "QuilloDesignKit/QuilloTrafficLights.h"
#include "QuilloToDo/Controllers/PostlabLibraryLocator.h"
#include "QuilloToDo/Controllers/StoredBookmarks.h"
#include "QuilloToDo/IPC/TodoIPCServer.h"
#include "QuilloToDo/Settings/AppNotifications.h"
#include "QuilloToDo/Views/Content/ContentPane.h"
#include "QuilloToDo/Views/Content/FooterView.h"
#include "QuilloToDo/Views/Content/SearchBar.h"
#include "QuilloToDo/Views/List/TodoListModel.h"
#include "QuilloToDo/Views/List/TodoListView.h"
#include "QuilloToDo/Views/Panels/StatusPanelContent.h"
#include "QuilloToDo/Views/Shared/ViewTexts.h"
#include "QuilloToDo/Views/Shell/RefreshRoutine.h"
#include "QuilloToDo/Views/Sidebar/LibraryCardRow.h"
#include "QuilloToDo/Views/Sidebar/EventCard.h"
#include "QuilloToDo/Views/Sidebar/TimelineToggleRow.h"
#include "QuilloToDo/Views/Shell/EmptyStateView.h"
#include "QuilloToDo/Views/Sidebar/LibraryCardRow.h"
#include "QuilloToDo/Views/Sidebar/LibrarySourceListView.h"
#include "QuilloToDo/Views/Shell/RefreshRoutine.h"
#include "QuilloToDo/Views/testing/WindowTestFixture.h"

#include "Platform/Reminders/ReminderStore.h"
#include "QuilloToDo/Services/RemindersExportService.h"
#include "testing/Gate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <map>

using namespace quillo;
using namespace quillo::test;

namespace {

class MainWindowTest : public WindowTest {
protected:
    MainWindowTest() : server_(nullptr, TodoIPCServer::Announcement::none) {
        QuilloAnimation::setEnabled(false);
        auto panel = std::make_unique<AnsweringPanel>();
        panel_ = panel.get();
        window_ = std::make_unique<MainWindow>(MainWindowParts{
            .libraries = libraries_,
            .index = index_,
            .filter = filter_,
            .ipcServer = server_,
            .locator = locator_,
            .settings = windowSettings_,
            .remindersExport = remindersExport_,
            .addPanel = std::move(panel),
        });
    }

    ~MainWindowTest() override {
        search_.open();
        QThreadPool::globalInstance()->waitForDone();  // a search let through still reads the gate
    }

    // The open-library search, a real one, held up while the gate is closed.
    quillo::testing::Gate search_;
    PostlabLibraryLocator locator_{nullptr, [this](const QSet<QString>& names) {
                                       search_.pass();
                                       return PostlabLibraryLocator::findOpenLibraries(names);
                                   }};
    TodoIPCServer server_;
    RemindersExportService remindersExport_{&settings_, qPath(dir_.path() / "reminders_mapping.json"),
                                            std::make_unique<platform::ReminderStore>(dir_.path() / "reminders")};
    AnsweringPanel* panel_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace

TEST_F(MainWindowTest, ShowsTheFirstRunViewUntilALibraryIsWatchedAndAgainAfterTheLastIsRemoved) {
    window_->show();
    EXPECT_TRUE(window_->showsEmptyState());
    EXPECT_TRUE(window_->trafficLights()->isVisibleTo(window_.get()));
    EXPECT_FALSE(window_->sidebarCollapseButton()->isVisibleTo(window_.get()));
    // The window is styled on the event loop's next turn.
    EXPECT_TRUE(waitUntil([&] { return window_->minimumSize() == QSize(720, 480); }));

    panel_->answer = urlOf(bundle("a", "QuilloWindowCut", 2));
    window_->emptyState()->addButton()->click();
    ASSERT_TRUE(waitUntil([&] { return panel_->shown == 1; }));  // once the start folder is known
    EXPECT_FALSE(window_->showsEmptyState());
    EXPECT_TRUE(window_->sidebarCollapseButton()->isVisibleTo(window_.get()));
    // Adding the library changed the watched URLs: the refresh follows by itself.
    ASSERT_TRUE(waitUntil([&] { return index_.items().size() == 2 && libraries_.watchedLibraries()[0]->isLoaded(); }));
    EXPECT_EQ(window_->sidebar()->libraryCards().size(), 1);
    EXPECT_EQ(window_->sidebar()->eventCards().size(), 1);

    libraries_.removeLibrary(0);
    EXPECT_TRUE(window_->showsEmptyState());
    EXPECT_FALSE(window_->sidebarCollapseButton()->isVisibleTo(window_.get()));
    ASSERT_TRUE(waitUntil([&] { return index_.items().empty(); }));
}

TEST_F(MainWindowTest, TheCollapseButtonHidesAndShowsTheSidebar) {
    libraries_.addLibrary(urlOf(bundle("a", "QuilloWindowFold")));
    window_->show();
    QuilloSymbolButton* button = window_->sidebarCollapseButton();
    EXPECT_EQ(button->tooltip()->text(), "Hide Sidebar");
    button->click();
    EXPECT_TRUE(window_->isSidebarCollapsed());
    EXPECT_TRUE(window_->shell()->isSidebarCollapsed());
    EXPECT_TRUE(window_->contentPane()->isSidebarCollapsed());
    EXPECT_EQ(button->tooltip()->text(), "Show Sidebar");
    button->click();
    EXPECT_FALSE(window_->shell()->isSidebarCollapsed());
    EXPECT_EQ(button->tooltip()->text(), "Hide Sidebar");
}

TEST_F(MainWindowTest, TheSheetNotificationsAndTheExportButtonAskForTheirSheets) {
    AppNotifications::defaultCenter().post(QStringLiteral("showFeedbackSheet"));
    EXPECT_FALSE(window_->showFeedback());  // a closed window presents nothing
    window_->show();
    AppNotifications::defaultCenter().post(QStringLiteral("showFeedbackSheet"));
    EXPECT_TRUE(window_->showFeedback());
    EXPECT_FALSE(window_->showRemindersExport());
    AppNotifications::defaultCenter().post(QStringLiteral("showRemindersExportSheet"));
    EXPECT_TRUE(window_->showRemindersExport());
}

// The open-library search that starts a refresh (held up by the test) keeps "Refresh now" disabled
// as the scan after it does.
TEST_F(MainWindowTest, RefreshNowWaitsWhileTheRefreshSearchesForOpenLibraries) {
    libraries_.addLibrary(urlOf(bundle("a", "QuilloWindowSearch")));
    search_.close();
    window_->show();  // the first refresh starts with its search
    QuilloSymbolButton* refresh = window_->contentPane()->refreshButton();
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_FALSE(index_.isRefreshing());  // searching, not scanning yet

    search_.open();
    ASSERT_TRUE(waitUntil([&] { return refresh->isEnabled() && libraries_.watchedLibraries()[0]->isLoaded(); }));
}

// The next launch finds a watched bundle gone (its disk not mounted, renamed meanwhile): the window
// lists it as not found from its first refresh on, and "Refresh now" loads it once it is back. What
// is stored about it stays as it was throughout.
TEST_F(MainWindowTest, ALibraryGoneAtLaunchIsShownNotFoundAndLoadedByTheRefreshAfterItIsBack) {
    const std::filesystem::path gone = bundle("a", "QuilloWindowGone", 2);
    libraries_.addLibrary(urlOf(gone));
    ASSERT_TRUE(awaitFuture(libraries_.bookmarksStored()));
    const std::filesystem::path away = dir_.path() / "away";
    std::filesystem::rename(gone, away);
    const auto stored = [this] { return StoredBookmarks(settings_, LibraryController::kBookmarksKey).read(); };
    const auto before = stored();

    LibraryController restarted(settings_);
    IndexController index;
    MainWindow window(MainWindowParts{
        .libraries = restarted,
        .index = index,
        .filter = filter_,
        .ipcServer = server_,
        .locator = locator_,
        .settings = windowSettings_,
        .remindersExport = remindersExport_,
        .addPanel = std::make_unique<AnsweringPanel>(),
    });
    window.show();
    ASSERT_EQ(restarted.watchedLibraries().size(), 1);
    const WatchedLibrary* library = restarted.watchedLibraries()[0];
    ASSERT_TRUE(waitUntil([&] { return library->errorMessage().has_value(); }));
    EXPECT_EQ(library->errorMessage(), QString::fromUtf8(RefreshRoutine::kMissingMessage));
    EXPECT_FALSE(library->isLoaded());
    ASSERT_EQ(window.sidebar()->libraryCards().size(), 1);
    EXPECT_EQ(window.sidebar()->libraryCards()[0]->accessibleDescription(), "The library could not be found.");
    EXPECT_TRUE(index.items().empty());

    std::filesystem::rename(away, gone);
    QuilloSymbolButton* refresh = window.contentPane()->refreshButton();
    ASSERT_TRUE(waitUntil([&] { return refresh->isEnabled(); }));
    refresh->click();
    ASSERT_TRUE(waitUntil([&] { return library->isLoaded(); }));
    EXPECT_FALSE(library->errorMessage());
    EXPECT_EQ(index.items().size(), 2U);
    EXPECT_EQ(window.sidebar()->libraryCards()[0]->accessibleDescription(), "Loaded");
    EXPECT_EQ(stored(), before);
}

// There is no Reminders application to come back from: "Refresh now" reads back what the real
// todoman ticked off in the reminders folder meanwhile, and the row shows it.
TEST_F(MainWindowTest, RefreshNowShowsARemindersTickedOffInTodoman) {
    libraries_.addLibrary(urlOf(bundle("a", "QuilloWindowTicks", 2)));
    window_->show();
    QuilloSymbolButton* refresh = window_->contentPane()->refreshButton();
    ASSERT_TRUE(
        waitUntil([&] { return index_.items().size() == 2 && !index_.isRefreshing() && refresh->isEnabled(); }));
    QFuture<bool> access = remindersExport_.requestAccess();
    ASSERT_TRUE(waitUntil([&] { return access.isFinished(); }) && access.result());
    const std::vector<TodoItem> items = index_.items();
    QFuture<ExportResult> exported = remindersExport_.exportItems(items, QStringLiteral("Ticks"), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return exported.isFinished(); }));
    ASSERT_EQ(exported.result().createdCount, 2);
    const TodoListModel& rows = *window_->contentPane()->list()->model();
    ASSERT_FALSE(rows.isDoneInReminders(items[0]));

    // todoman with its own configuration, cache and home, so that it never touches the user's.
    const std::filesystem::path home = dir_.path() / "todoman";
    std::filesystem::create_directories(home);
    std::ofstream(home / "config.py") << "path = \"" << (dir_.path() / "reminders").string() << "/*\"\n"
                                      << "cache_path = \"" << (home / "cache.sqlite3").string() << "\"\n"
                                      << "date_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n";
    const auto todoman = [&](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            environment.insert(name, qPath(home));
        process.setProcessEnvironment(environment);
        process.start("todoman", QStringList{"--config", qPath(home / "config.py")} + arguments);
        EXPECT_TRUE(process.waitForFinished(30'000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    };
    int id = -1;
    for (const QJsonValue todo : QJsonDocument::fromJson(todoman({"--porcelain", "list"})).array()) {
        if (todo["summary"].toString() == RemindersExportService::reminderTitle(items[0])) id = todo["id"].toInt();
    }
    ASSERT_NE(id, -1) << "todoman does not list " << RemindersExportService::reminderTitle(items[0]).toStdString();
    todoman({"done", QString::number(id)});

    // Nothing else reads the folder meanwhile: the window stays active.
    QTest::qWait(500);
    ASSERT_FALSE(rows.isDoneInReminders(items[0]));
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return rows.isDoneInReminders(items[0]); }));
    EXPECT_FALSE(rows.isDoneInReminders(items[1]));
    const int row = rows.rowOf(items[0].id);
    EXPECT_TRUE(rows.index(row)
                    .data(Qt::AccessibleDescriptionRole)
                    .toString()
                    .endsWith(QStringLiteral("completed in its reminders list")));
}

// What the window shows while a search is typed key by key, real keys into the real field: the list
// holds exactly the items the filter's rule matches, the footer counts them, and every event card and
// timeline row counts its own, until Backspace has emptied the field and everything is back.
TEST_F(MainWindowTest, TypingASearchShowsAndCountsWhatTheFilterMatchesAndClearingBringsEverythingBack) {
    std::filesystem::create_directories(dir_.path() / "cut");
    {
        quillo::testing::LibraryBuilder library(dir_.path() / "cut", "Cut");
        int n = 0;
        for (const auto* day : {"Day 1", "Caf\xC3\xA9 night"}) {
            for (const auto* timeline : {"Main", "TEASER"}) {
                auto clip = library.event(day).sequence(timeline).clip("Shot", 0.0, 60.0);
                for (const auto* text : {"Fix the sky", "@Ann check the HORIZON", "Grade cafe\xCC\x81 shot", "Act one"})
                    clip.marker(text, quillo::testing::MarkerType::todo, 1.0 + n++, {.completed = false});
            }
        }
        libraries_.addLibrary(urlOf(library.finish()));
    }
    window_->show();
    ASSERT_TRUE(waitUntil([&] { return index_.items().size() == 16 && !index_.isRefreshing(); }));
    filter_.searchTextsFolded().waitForFinished();
    window_->sidebar()->eventCards()[0]->headerButton()->click();  // one card open, one folded

    QLineEdit* field = window_->contentPane()->searchBar()->field();
    field->setFocus();
    const auto shows = [&](const std::string& typed) {
        const MarkerFilter rule({}, {}, {}, typed);
        std::vector<const TodoItem*> matched;
        std::map<std::string, std::int64_t> perTimeline;
        for (const TodoItem& item : index_.items()) {
            if (!rule.matches(item)) continue;
            matched.push_back(&item);
            ++perTimeline[item.timelineID];
        }
        const TodoListModel& model = *window_->contentPane()->list()->model();
        EXPECT_EQ(model.items(), matched) << typed;
        // Row by row what grouping and sorting them anew gives.
        const TodoListRows fresh(matched, window_->contentPane()->grouping());
        std::vector<std::string> rows;
        std::vector<std::string> freshRows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows.push_back(model.index(row).data(TodoListModel::RowIDRole).toString().toStdString());
        for (std::size_t row = 0; row < fresh.size(); ++row) freshRows.push_back(fresh.id(row, matched));
        EXPECT_EQ(rows, freshRows) << typed;
        EXPECT_EQ(window_->contentPane()->footer()->text(), markerCountText(static_cast<qint64>(matched.size())))
            << typed;
        for (const EventCard* card : window_->sidebar()->eventCards()) {
            std::int64_t ofEvent = 0;
            for (std::size_t i = 0; i < card->card().timelines.size(); ++i) {
                const std::int64_t expected = perTimeline[card->card().timelines[i].id];
                ofEvent += expected;
                if (!card->rows().isEmpty()) {
                    EXPECT_EQ(card->rows()[static_cast<qsizetype>(i)]->badge().count(), expected) << typed;
                }
            }
            if (card->badge()) {
                EXPECT_EQ(card->badge()->count(), ofEvent) << typed;
            }
        }
    };
    shows("");
    std::string typed;
    for (const QString& key :
         {QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("F"), QStringLiteral("\u00C9")}) {
        QTest::keyClicks(field, key);
        typed += key.toStdString();
        shows(typed);  // "C" finds "check", then "CAF" both spellings of "café", then the event too
    }
    while (!typed.empty()) {
        QTest::keyClick(field, Qt::Key_Backspace);
        typed = field->text().toStdString();
        shows(typed);
    }
    EXPECT_EQ(window_->contentPane()->list()->model()->items().size(), 16u);
}

// A library renamed away and one deleted, then "Refresh now": each card says why in words, the list
// says the libraries are unavailable (not that the filter matches nothing) and the Status panel names
// them. Renamed back and refreshed, the library is read again; the deleted one is still named, below
// the filter's notice once the other's items are there to be filtered.
TEST_F(MainWindowTest, LibrariesThatAreGoneAreSaidSoOnTheirCardsInTheListAndInTheStatusPanel) {
    const std::filesystem::path renamed = bundle("a", "QuilloGoneRenamedUnderALongerNameThanTheSidebarHolds", 2);
    const std::filesystem::path deleted = bundle("b", "QuilloGoneDeleted", 1);
    libraries_.addLibrary(urlOf(renamed));
    libraries_.addLibrary(urlOf(deleted));
    window_->show();
    ContentPane& pane = *window_->contentPane();
    pane.apply(RightPanelAction::open, RightPanel::status);
    const auto* status = pane.columnPanel(RightPanel::status)->findChild<StatusPanelContent*>();
    ASSERT_NE(status, nullptr);
    const QList<LibraryCardRow*>& cards = window_->sidebar()->libraryCards();
    QSignalSpy published(&window_->refreshRoutine(), &RefreshRoutine::published);
    // "Refresh now", once it can be clicked, until the refresh it starts has marked the libraries.
    const auto refreshed = [&](const char* when) {
        EXPECT_TRUE(waitUntil([&] { return pane.refreshButton()->isEnabled(); })) << when;
        published.clear();
        pane.refreshButton()->click();
        EXPECT_TRUE(waitUntil([&] { return !published.isEmpty(); })) << when;
    };
    ASSERT_TRUE(waitUntil([&] { return index_.items().size() == 3 && libraries_.watchedLibraries()[1]->isLoaded(); }));
    const int loadedHeight = cards[0]->height();
    EXPECT_EQ(cards[0]->shownMessage(), QString());
    EXPECT_EQ(pane.list()->noticeTitle(), QString::fromUtf8(TodoListView::kNoMatchTitle));

    const std::filesystem::path away = renamed.parent_path() / "Renamed.fcpbundle";
    std::filesystem::rename(renamed, away);
    std::filesystem::remove_all(deleted);
    refreshed("gone");
    const QString missing = QString::fromUtf8(RefreshRoutine::kMissingMessage);
    ASSERT_EQ(cards.size(), 2);
    for (const LibraryCardRow* card : cards) {
        EXPECT_EQ(card->shownMessage(), missing);
        // The error has lines of its own under the name, as many as the card's width takes, once
        // the sidebar has laid itself out again.
        EXPECT_TRUE(waitUntil([&] { return card->height() == card->heightForWidth(card->width()); }))
            << card->height() << " for " << card->heightForWidth(card->width());
        EXPECT_GT(card->height(), loadedHeight);
    }
    EXPECT_TRUE(index_.items().empty());
    EXPECT_TRUE(pane.list()->emptyView()->isVisible());
    EXPECT_EQ(pane.list()->noticeTitle(), QStringLiteral("2 libraries are unavailable"));
    EXPECT_EQ(pane.list()->noticeDescription(),
              "QuilloGoneRenamedUnderALongerNameThanTheSidebarHolds: " + missing + "\nQuilloGoneDeleted: " + missing +
                  QStringLiteral("\nOnce they are back, \u201cRefresh now\u201d reads them again."));
    EXPECT_EQ(status->shownTexts().mid(5),
              (QStringList{"QuilloGoneRenamedUnderALongerNameThanTheSidebarHolds: " + missing,
                           "QuilloGoneDeleted: " + missing}));

    std::filesystem::rename(away, renamed);
    refreshed("renamed back");
    EXPECT_TRUE(libraries_.watchedLibraries()[0]->isLoaded());
    EXPECT_EQ(cards[0]->shownMessage(), QString());
    EXPECT_EQ(cards[1]->shownMessage(), missing);
    EXPECT_EQ(index_.items().size(), 2u);
    EXPECT_TRUE(pane.list()->listView()->isVisible());
    EXPECT_EQ(status->shownTexts().mid(5), QStringList{"QuilloGoneDeleted: " + missing});
    QTest::keyClicks(pane.searchBar()->field(), QStringLiteral("nothing like it"));
    EXPECT_TRUE(pane.list()->emptyView()->isVisible());
    EXPECT_EQ(pane.list()->noticeTitle(), QString::fromUtf8(TodoListView::kNoMatchTitle));
    EXPECT_EQ(pane.list()->noticeDescription(),
              QString::fromUtf8(TodoListView::kNoMatchDescription) + "\nQuilloGoneDeleted: " + missing);

    libraries_.removeLibrary(1);
    EXPECT_EQ(pane.list()->noticeDescription(), QString::fromUtf8(TodoListView::kNoMatchDescription));
    EXPECT_EQ(status->shownTexts().size(), 5);
}

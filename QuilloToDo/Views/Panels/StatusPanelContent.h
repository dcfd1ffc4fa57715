#pragma once

#include "QuilloToDo/Views/Shared/UnavailableLibrary.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace quillo {

class IndexController;
class PostlabLibraryLocator;
class QuilloStatusDot;
class TodoIPCServer;

// The Status panel's content: how many markers the index holds, when it was last scanned, how many
// workflow extensions are connected, whether a scan runs and whether the PostLab watch polls, then
// in red the refresh's error and each library the window has nothing of, and why. It follows the
// objects it is given; the unavailable libraries are handed to it.
class StatusPanelContent : public QWidget {
    Q_OBJECT

public:
    StatusPanelContent(IndexController& indexController, TodoIPCServer& ipcServer,
                       PostlabLibraryLocator& postlabLocator, QWidget* parent = nullptr);

    // The value texts of the five rows ("Markers" to "PostLab watch"; the scanning row reads
    // "Idle" or is empty while the progress indicator turns), then the error lines when shown.
    QStringList shownTexts() const;

    void setUnavailableLibraries(const UnavailableLibraries& libraries);

private:
    void showIndex();
    void showErrors();
    void showPostlab();
    void showExtensions();

    IndexController& index_;
    TodoIPCServer& ipcServer_;
    PostlabLibraryLocator& locator_;
    QLabel* markers_;
    QLabel* lastScan_;
    QLabel* extensions_;
    QStackedWidget* scanning_;
    QWidget* idle_;
    QWidget* busy_;
    QuilloStatusDot* postlabDot_;
    QLabel* postlab_;
    QLabel* error_;
    UnavailableLibraries unavailable_;
};

}  // namespace quillo

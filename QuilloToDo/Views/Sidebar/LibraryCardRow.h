#pragma once

#include "QuilloToDo/Controllers/WatchedLibrary.h"

#include <QPointer>
#include <QWidget>

namespace quillo {

class BusyIndicator;
class QuilloSymbolButton;

// One watched library in the sidebar: a folder tile, its name cut in the middle, its load state
// (a tick once loaded, a spinner before, a warning on an error, with the error in words under the
// name) and, while the pointer is over the card or the keyboard is on it, a remove button.
class LibraryCardRow : public QWidget {
    Q_OBJECT
public:
    explicit LibraryCardRow(WatchedLibrary& library, QWidget* parent = nullptr);

    WatchedLibrary* library() const { return library_; }
    bool isHovering() const { return isHovering_; }
    bool showsRemoveButton() const;
    // The spinner of a library not loaded yet.
    bool showsProgress() const;
    // The error written under the name; empty while there is none.
    QString shownMessage() const;
    QuilloSymbolButton* removeButton() const { return removeButton_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void removeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovering(bool hovering);
    void showRemoveButton();
    void followLoadState();
    QRectF statusRect() const;
    // Where the error's lines go at `width`: under the name, clear of the remove button.
    QRectF messageRect(int width) const;
    void placeStatus();

    QPointer<WatchedLibrary> library_;
    QuilloSymbolButton* removeButton_;
    BusyIndicator* busy_;
    bool isHovering_ = false;
};

}  // namespace quillo

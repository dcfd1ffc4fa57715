#include "QuilloToDo/Views/Sidebar/LibraryCardRow.h"

#include "QuilloDesignKit/QuilloColor.h"
#include "QuilloDesignKit/QuilloFont.h"
#include "QuilloDesignKit/QuilloPainting.h"
#include "QuilloDesignKit/QuilloSymbol.h"
#include "QuilloDesignKit/QuilloSymbolButton.h"
#include "QuilloToDo/Controllers/WatchedLibrary.h"
#include "QuilloToDo/Views/Shared/BusyIndicator.h"

#include <QEvent>
#include <QResizeEvent>
#include <QPainter>

#include <cmath>

namespace quillo {

namespace {
constexpr double kHorizontalPadding = 8;
constexpr double kVerticalPadding = 6;
constexpr double kSpacing = 8;
constexpr double kTileSide = 24;
constexpr double kStatusSide = 11;         // the caption-2 text style
constexpr double kSpinnerSide = 16 * 0.4;  // a small indicator scaled to 0.4
constexpr int kMessageFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QFont messageFont() { return quilloFont(11, QuilloFontWeight::regular); }
}  // namespace

LibraryCardRow::LibraryCardRow(WatchedLibrary& library, QWidget* parent)
    : QWidget(parent),
      library_(&library),
      removeButton_(new QuilloSymbolButton(QStringLiteral("xmark.circle.fill"), 12, QFont::Normal,
                                           Color::quilloTextTertiary(), QStringLiteral("Remove library"),
                                           QuilloEdge::bottom, this)),
      busy_(new BusyIndicator(kSpinnerSide, this)) {
    setAttribute(Qt::WA_Hover);
    setFont(quilloFont(13, QuilloFontWeight::medium));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(library.name());
    // In the Tab order at all times; drawn only while the pointer is over the card or the keyboard
    // is on the button.
    removeButton_->installEventFilter(this);
    showRemoveButton();
    connect(removeButton_, &QAbstractButton::clicked, this, &LibraryCardRow::removeRequested);

    busy_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&library, &WatchedLibrary::isLoadedChanged, this, &LibraryCardRow::followLoadState);
    connect(&library, &WatchedLibrary::errorMessageChanged, this, &LibraryCardRow::followLoadState);
    followLoadState();
}

bool LibraryCardRow::showsProgress() const { return busy_->isVisibleTo(this); }

QString LibraryCardRow::shownMessage() const {
    return library_ && !library_->isLoaded() ? library_->errorMessage().value_or(QString()) : QString();
}

QSize LibraryCardRow::sizeHint() const {
    const int width = int(QFontMetricsF(font()).horizontalAdvance(library_ ? library_->name() : QString()) + 100);
    return {width, heightForWidth(width)};
}

QSize LibraryCardRow::minimumSizeHint() const {
    const int width = int(kTileSide + kHorizontalPadding * 2);
    return {width, heightForWidth(this->width() > 0 ? this->width() : sizeHint().width())};
}

// The name's line, and under it as many lines as the error takes.
int LibraryCardRow::heightForWidth(int width) const {
    const QString message = shownMessage();
    if (message.isEmpty()) return int(kVerticalPadding * 2 + kTileSide);
    const QRectF lines = QFontMetricsF(messageFont()).boundingRect(messageRect(width), kMessageFlags, message);
    return int(std::ceil(lines.bottom() + kVerticalPadding));
}

QRectF LibraryCardRow::messageRect(int width) const {
    const double left = kHorizontalPadding + kTileSide + kSpacing;
    const double right = width - kHorizontalPadding - removeButton_->sizeHint().width() - kSpacing;
    const double top = kVerticalPadding + QFontMetricsF(font()).height();
    return {left, top, std::max(1.0, right - left), 1000};
}

void LibraryCardRow::enterEvent(QEnterEvent*) { setHovering(true); }
void LibraryCardRow::leaveEvent(QEvent*) { setHovering(false); }

void LibraryCardRow::setHovering(bool hovering) {
    if (hovering == isHovering_) return;
    isHovering_ = hovering;
    showRemoveButton();
}

bool LibraryCardRow::showsRemoveButton() const { return isHovering_ || removeButton_->hasFocus(); }

void LibraryCardRow::showRemoveButton() {
    removeButton_->setColor(showsRemoveButton() ? Color::quilloTextTertiary() : Qt::transparent);
    placeStatus();
    update();
}

bool LibraryCardRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == removeButton_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        showRemoveButton();
    return QWidget::eventFilter(watched, event);
}

void LibraryCardRow::resizeEvent(QResizeEvent* event) {
    // The error's lines, and with them the height, follow the width.
    if (event->oldSize().width() != width() && !shownMessage().isEmpty()) updateGeometry();
    const QSize button = removeButton_->sizeHint();
    removeButton_->setGeometry(int(width() - kHorizontalPadding - button.width()), (height() - button.height()) / 2,
                               button.width(), button.height());
    placeStatus();
}

void LibraryCardRow::placeStatus() {
    const QPointF centre = statusRect().center();
    busy_->setGeometry(int(centre.x() - kSpinnerSide / 2), int(centre.y() - kSpinnerSide / 2),
                       int(std::ceil(kSpinnerSide)), int(std::ceil(kSpinnerSide)));
}

void LibraryCardRow::followLoadState() {
    busy_->setVisible(library_ && !library_->isLoaded() && !library_->errorMessage());
    // What the status icon shows, in words: a screen reader has no other way to tell a library
    // that is gone from one that loaded.
    if (library_) {
        setAccessibleDescription(library_->isLoaded() ? QStringLiteral("Loaded")
                                                      : library_->errorMessage().value_or(QStringLiteral("Loading")));
    }
    updateGeometry();  // the error's lines come and go
    update();
}

// Left of the remove button while it shows.
QRectF LibraryCardRow::statusRect() const {
    double right = width() - kHorizontalPadding;
    if (showsRemoveButton()) right -= removeButton_->sizeHint().width() + kSpacing;
    return {right - kStatusSide, (height() - kStatusSide) / 2, kStatusSide, kStatusSide};
}

void LibraryCardRow::paintEvent(QPaintEvent*) {
    if (!library_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (isHovering_) QuilloPainting::fillRoundedRect(painter, bounds, 10, Color::quilloHover());

    const QRectF tile(kHorizontalPadding, (height() - kTileSide) / 2, kTileSide, kTileSide);
    QuilloPainting::fillRoundedRect(painter, tile, 8, Color::withOpacity(Color::orange(), 0.2));
    QuilloSymbol::paint(painter, QRectF(tile.center().x() - 6, tile.center().y() - 6, 12, 12),
                        QStringLiteral("folder.fill"), Color::orange(), QFont::Medium);

    const QRectF status = statusRect();
    const double nameLeft = tile.right() + kSpacing;
    const double nameWidth = std::max(0.0, status.left() - kSpacing - nameLeft);
    painter.setFont(font());
    painter.setPen(Qt::white);
    const QString name = QFontMetricsF(font()).elidedText(library_->name(), Qt::ElideMiddle, nameWidth);
    const QString message = shownMessage();
    // With an error the name stands on the first line and the error under it.
    const QRectF nameRect = message.isEmpty()
                                ? QRectF(nameLeft, 0, nameWidth, height())
                                : QRectF(nameLeft, kVerticalPadding, nameWidth, QFontMetricsF(font()).height());
    painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft, name);
    if (!message.isEmpty()) {
        painter.setFont(messageFont());
        painter.setPen(Color::red());
        painter.drawText(messageRect(width()), kMessageFlags, message);
    }

    if (library_->isLoaded()) {
        QuilloSymbol::paint(painter, status, QStringLiteral("checkmark.circle.fill"), Color::green());
    } else if (library_->errorMessage()) {
        QuilloSymbol::paint(painter, status, QStringLiteral("exclamationmark.triangle.fill"), Color::red());
    }
}

}  // namespace quillo

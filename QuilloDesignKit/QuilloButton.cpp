#include "QuilloDesignKit/QuilloButton.h"

#include "QuilloDesignKit/QuilloAccessibility.h"
#include "QuilloDesignKit/QuilloColor.h"
#include "QuilloDesignKit/QuilloFont.h"
#include "QuilloDesignKit/QuilloPainting.h"
#include "QuilloDesignKit/QuilloSymbol.h"

#include <QPainter>

#include <cmath>

namespace quillo {

namespace {
constexpr double kSymbolSize = 14;
constexpr double kSymbolGap = 6;
}  // namespace

QuilloButton::QuilloButton(const QString& text, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    QuilloAccessibility::install();
    // Reached with Tab; a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setText(text);
    setFont(quilloControl().font);
    setCursor(Qt::ArrowCursor);
    // Narrower than its text where the room ends (a sidebar), with the text on more lines.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void QuilloButton::setActive(bool active) {
    if (active == style_.isActive) return;
    style_.isActive = active;
    update();
    Q_EMIT activeChanged(active);
}

QSize QuilloButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(text());
    if (!symbol_.isEmpty()) width += kSymbolSize + kSymbolGap;
    const QMarginsF pad = QuilloButtonStyle::kPadding;
    const double height = std::max(metrics.height(), kSymbolSize);
    return {int(std::ceil(width + pad.left() + pad.right())), int(std::ceil(height + pad.top() + pad.bottom()))};
}

QSize QuilloButton::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(QStringLiteral("…"));
    if (!symbol_.isEmpty()) width += kSymbolSize + kSymbolGap;
    const QMarginsF pad = QuilloButtonStyle::kPadding;
    return {int(std::ceil(width + pad.left() + pad.right())), sizeHint().height()};
}

int QuilloButton::heightForWidth(int width) const {
    const QFontMetricsF metrics(font());
    const QMarginsF pad = QuilloButtonStyle::kPadding;
    const double text = metrics.height() * double(lines(width).size());
    return int(std::ceil(std::max(text, kSymbolSize) + pad.top() + pad.bottom()));
}

QStringList QuilloButton::shownLines() const { return lines(width()); }

double QuilloButton::textRoom(double width) const {
    const QMarginsF pad = QuilloButtonStyle::kPadding;
    return width - pad.left() - pad.right() - (symbol_.isEmpty() ? 0 : kSymbolSize + kSymbolGap);
}

// Greedily, word by word; a word wider than the room on its own line is truncated.
QStringList QuilloButton::lines(double width) const {
    const QFontMetricsF metrics(font());
    const double room = textRoom(width);
    if (metrics.horizontalAdvance(text()) <= room) return {text()};
    QStringList lines;
    QString line;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= room) {
            line = longer;
        } else {
            lines.append(line);
            line = word;
        }
    }
    lines.append(line);
    for (QString& each : lines) each = metrics.elidedText(each, Qt::ElideRight, room);
    return lines;
}

void QuilloButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QuilloButtonChrome chrome = style_.chrome(isDown());
    painter.setOpacity(isEnabled() ? chrome.opacity : chrome.opacity * 0.5);
    const QRectF bounds = rect();
    QuilloPainting::fillRoundedRect(painter, bounds, QuilloButtonStyle::kCornerRadius, chrome.fill);
    QuilloPainting::strokeInsideRoundedRect(painter, bounds, QuilloButtonStyle::kCornerRadius, chrome.hairline);

    const QFontMetricsF metrics(font());
    const QStringList shown = lines(bounds.width());
    double textWidth = 0;
    for (const QString& line : shown) textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    const double contentWidth = textWidth + (symbol_.isEmpty() ? 0 : kSymbolSize + kSymbolGap);
    double x = bounds.center().x() - contentWidth / 2;
    if (!symbol_.isEmpty()) {
        QuilloSymbol::paint(painter, QRectF(x, bounds.center().y() - kSymbolSize / 2, kSymbolSize, kSymbolSize),
                            symbol_, Qt::white, QFont::Medium);
        x += kSymbolSize + kSymbolGap;
    }
    painter.setPen(Qt::white);
    const double textHeight = metrics.height() * double(shown.size());
    painter.drawText(QRectF(x, bounds.center().y() - textHeight / 2, textWidth + 1, textHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, shown.join(QLatin1Char('\n')));
    if (hasFocus()) QuilloPainting::strokeFocusRing(painter, bounds, QuilloButtonStyle::kCornerRadius);
}

QuilloIconButton::QuilloIconButton(const QString& symbol, double size, QWidget* parent)
    : QAbstractButton(parent), style_{size}, symbol_(symbol) {
    QuilloAccessibility::install();
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize QuilloIconButton::sizeHint() const {
    const int side = int(std::ceil(style_.size));
    return {side, side};
}

void QuilloIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QuilloButtonChrome chrome = style_.chrome(isDown());
    painter.setOpacity(isEnabled() ? chrome.opacity : chrome.opacity * 0.5);
    const double side = style_.size;
    const QRectF circle(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    QuilloPainting::fillCircle(painter, circle, chrome.fill);
    QuilloPainting::strokeInsideCircle(painter, circle, chrome.hairline);
    const double glyph = std::round(side * 0.45);
    QuilloSymbol::paint(painter, QRectF(circle.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)), symbol_,
                        Color::quilloTextSecondary(), QFont::Medium);
    if (hasFocus()) QuilloPainting::strokeFocusRing(painter, circle, side / 2);
}

}  // namespace quillo

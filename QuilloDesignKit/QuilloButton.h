#pragma once

#include "QuilloDesignKit/QuilloButtonStyle.h"

#include <QAbstractButton>
#include <QStringList>

namespace quillo {

// A text button, optionally led by a symbol, drawn in QuilloButtonStyle. Narrower than its text
// (a sidebar), the text goes on over more lines, broken between words, and the button grows taller.
class QuilloButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive WRITE setActive NOTIFY activeChanged)
public:
    explicit QuilloButton(const QString& text, const QString& symbol = QString(), QWidget* parent = nullptr);

    bool isActive() const { return style_.isActive; }
    void setActive(bool active);

    QSize sizeHint() const override;
    // Room for the symbol and an ellipsis: a word wider than its line is truncated.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The text's lines at the button's width.
    QStringList shownLines() const;

Q_SIGNALS:
    void activeChanged(bool active);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The room beside the symbol, inside the padding, at `width`.
    double textRoom(double width) const;
    QStringList lines(double width) const;

    QuilloButtonStyle style_;
    QString symbol_;
};

// A round symbol button drawn in QuilloIconButtonStyle; its tooltip text is its accessible name.
class QuilloIconButton : public QAbstractButton {
    Q_OBJECT
public:
    QuilloIconButton(const QString& symbol, double size = kQuilloIconButtonSize, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QuilloIconButtonStyle style_;
    QString symbol_;
};

}  // namespace quillo

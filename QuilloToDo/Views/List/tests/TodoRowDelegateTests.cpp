#include "QuilloToDo/Views/List/TodoListModel.h"
#include "QuilloToDo/Views/List/TodoRowDelegate.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace quillo {
namespace {

// Whether the row painted for `item`, 600 wide, has ink between `from` and `to` (left to right).
bool inkBetween(const TodoItem& item, int from, int to) {
    TodoListModel model;
    model.setContent({&item}, ListGrouping::timeline, true);  // a header row, then the item
    TodoRowDelegate delegate;
    QStyleOptionViewItem option;
    const QModelIndex index = model.index(1);
    option.rect = QRect(QPoint(0, 0), QSize(600, delegate.sizeHint(option, index).height()));
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = from; x < to; ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) return true;
        }
    }
    return false;
}

// A right-to-left text reads from the right edge, as Details' label lays it out.
TEST(TodoRowDelegate, LinesTakeTheDirectionOfTheirText) {
    TodoItem hebrew;
    hebrew.text = "\u05e9\u05dc\u05d5\u05dd";
    hebrew.eventName = "\u05d0\u05d9\u05e8\u05d5\u05e2";
    hebrew.timelineName = "\u05e6\u05d9\u05e8";
    TodoItem latin = hebrew;
    latin.text = "Fix";
    latin.eventName = "Event";
    latin.timelineName = "Cut";
    // Past the badge, which stands at the leading edge in both.
    EXPECT_FALSE(inkBetween(hebrew, 80, 300));
    EXPECT_TRUE(inkBetween(hebrew, 300, 600));
    EXPECT_TRUE(inkBetween(latin, 80, 300));
    EXPECT_FALSE(inkBetween(latin, 300, 600));
}

}  // namespace
}  // namespace quillo

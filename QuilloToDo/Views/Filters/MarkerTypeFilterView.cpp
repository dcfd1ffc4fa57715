#include "QuilloToDo/Views/Filters/MarkerTypeFilterView.h"

#include "QuilloToDo/Views/Filters/FilterChipRow.h"
#include "QuilloToDo/Views/Filters/FilterToggle.h"

#include "QuilloDesignKit/QuilloChip.h"
#include "QuilloDesignKit/QuilloColor.h"
#include "QuilloDesignKit/QuilloSectionHeader.h"

#include "Platform/QtBridge/QtText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace quillo {
namespace {

constexpr int kRowSpacing = 12;

struct KindChip {
    const char* symbol;
    const QColor& (*color)();
};

KindChip kindChip(MarkerKind kind) {
    switch (kind) {
    case MarkerKind::standard: return {"mappin.circle.fill", &Color::blue};
    case MarkerKind::todo: return {"checkmark.circle", &Color::quilloAccent};
    case MarkerKind::chapter: return {"bookmark.fill", &Color::orange};
    }
    return {"", &Color::quilloAccent};
}

}  // namespace

MarkerTypeFilterView::MarkerTypeFilterView(QWidget* trailing, QWidget* parent)
    : QWidget(parent),
      header_(new QuilloSectionHeader(QStringLiteral("Marker Type"), this)),
      headerRow_(new QHBoxLayout),
      chips_(new FilterChipRow(this)),
      row_(new QHBoxLayout),
      trailing_(trailing) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    headerRow_->setContentsMargins(0, 0, 0, 0);
    headerRow_->addWidget(header_);
    layout->addLayout(headerRow_);

    QList<QWidget*> chips;
    for (MarkerKind kind : kAllMarkerKinds) {
        const KindChip look = kindChip(kind);
        QuilloChipOptions options{.icon = QString::fromLatin1(look.symbol),
                                  .isSelected = false,
                                  .tint = Color::quilloAccent(),
                                  .style = QuilloChipStyle::colored(look.color()),
                                  .size = QuilloChipSize::compact,
                                  .isDisabled = false};
        chips.append(
            new QuilloChip(platform::toQString(displayName(kind)), options, nullptr, [this, kind] { toggle(kind); }));
    }
    chips_->setChips(chips);

    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(kRowSpacing);
    row_->addWidget(chips_, 1, Qt::AlignVCenter);
    if (trailing_) row_->addWidget(trailing_, 0, Qt::AlignVCenter);
    layout->addLayout(row_);
}

int MarkerTypeFilterView::stackedMinimumWidth() const {
    const int chips = chips_->sizeHint().width();
    return trailing_ ? std::max(chips, trailing_->minimumSizeHint().width()) : chips;
}

void MarkerTypeFilterView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Decided by the width alone, not by what the arrangement asks: it cannot swing back and forth.
    if (trailing_) {
        setStacked(width() < chips_->sizeHint().width() + kRowSpacing + trailing_->sizeHint().width());
    }
}

void MarkerTypeFilterView::setStacked(bool stacked) {
    if (stacked == stacked_) return;
    stacked_ = stacked;
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (stacked) {
        row_->removeWidget(trailing_);
        column->addWidget(trailing_, 0, Qt::AlignLeft);
    } else {
        column->removeWidget(trailing_);
        row_->addWidget(trailing_, 0, Qt::AlignVCenter);
    }
}

void MarkerTypeFilterView::setSelectedKinds(const std::set<MarkerKind>& kinds) {
    selectedKinds_ = kinds;
    const QList<QWidget*> chips = chips_->chips();
    for (std::size_t i = 0; i < kAllMarkerKinds.size(); ++i) {
        static_cast<QuilloChip*>(chips[static_cast<qsizetype>(i)])->setSelected(kinds.contains(kAllMarkerKinds[i]));
    }
}

void MarkerTypeFilterView::toggle(MarkerKind kind) {
    const std::set<MarkerKind> kinds = toggled(selectedKinds_, kind);
    setSelectedKinds(kinds);
    emit selectedKindsEdited(kinds);
}

void MarkerTypeFilterView::setHeaderLeadingInset(int inset) { headerRow_->setContentsMargins(inset, 0, 0, 0); }

int MarkerTypeFilterView::headerLeadingInset() const { return headerRow_->contentsMargins().left(); }

}  // namespace quillo

/*
 * Switches a set of cards between a row and a column by refilling one box layout. addCard()
 * refills it each time, while a resize does so only when the width crosses the limit.
 */
#include "features/stats/presentation/widgets/stats_responsive_row.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace quillet {

StatsResponsiveRow::StatsResponsiveRow(QWidget* parent) : QWidget(parent) {
    _layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(kGap);
}

void StatsResponsiveRow::addCard(QWidget* card) {
    card->setParent(this);
    _cards.append(card);
    arrange(width() >= kSideBySideMinWidth);
}

void StatsResponsiveRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool sideBySide = event->size().width() >= kSideBySideMinWidth;
    if (sideBySide != _sideBySide) arrange(sideBySide);
}

void StatsResponsiveRow::arrange(bool sideBySide) {
    // Emptying the layout deletes its items, not the cards, which stay children of this widget.
    _sideBySide = sideBySide;
    while (_layout->count() > 0) delete _layout->takeAt(0);
    _layout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (QWidget* card : _cards) {
        // Equal widths side by side, whatever each card would like.
        if (sideBySide) card->setSizePolicy(QSizePolicy::Ignored, card->sizePolicy().verticalPolicy());
        else card->setSizePolicy(QSizePolicy::Preferred, card->sizePolicy().verticalPolicy());
        // The equal stretch shares out the width evenly once the Ignored policy has set the cards'
        // own wishes aside.
        _layout->addWidget(card, 1, sideBySide ? Qt::AlignTop : Qt::Alignment());
        card->show();
    }
}

}  // namespace quillet

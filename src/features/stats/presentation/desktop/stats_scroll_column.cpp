/*
 * Builds the scrolling page inside a host widget: a margin-free outer layout holds the scroll
 * area, and the page in it carries the returned column.
 */
#include "features/stats/presentation/desktop/stats_scroll_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace quillet {

QVBoxLayout* addStatsScrollColumn(QWidget* host, const QString& scrollName) {
    auto* outer = new QVBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(host);
    scroll->setObjectName(scrollName);
    // Makes the page follow the viewport's width instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(16);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    return column;
}

}  // namespace quillet

/*
 * Builds a scrollable page whose content stays in a width-limited, centred column: the scroll area
 * holds the page, the page holds the column, and callers fill the returned layout.
 */
#include "widgets/centred_scroll_column.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillet {

QVBoxLayout* addCentredScrollColumn(QBoxLayout* into, int maxWidth, const QMargins& pageMargins,
                                    const QString& columnName) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    into->addWidget(scroll, 1);
    auto* page = new QWidget;
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(pageMargins);
    auto* column = new QWidget(page);
    column->setObjectName(columnName);
    // Spare width is split on both sides: a 1000-pixel page with 20-pixel side margins and a
    // 600-pixel limit puts the column at x = 200.
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pageLayout->addWidget(column);
    scroll->setWidget(page);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    return columnLayout;
}

}  // namespace quillet

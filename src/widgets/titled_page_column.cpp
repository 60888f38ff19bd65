/*
 * Lays out a page as a header over a scrolling column and returns pointers to the parts. The page
 * must not have a layout yet.
 */
#include "widgets/titled_page_column.h"

#include "widgets/centred_scroll_column.h"
#include "widgets/page_header.h"

#include <QVBoxLayout>
#include <QWidget>

namespace quillet {

TitledPageColumn TitledPageColumn::build(QWidget* page, const QString& title, const QString& columnName) {
    page->setAttribute(Qt::WA_StyledBackground);
    TitledPageColumn frame;
    frame.outer = new QVBoxLayout(page);
    // No bottom margin, so the scrolling area reaches down to the page's edge.
    frame.outer->setContentsMargins(24, 16, 24, 0);
    frame.outer->setSpacing(12);
    frame.header = new PageHeader(title, page);
    frame.outer->addWidget(frame.header);
    frame.column = addCentredScrollColumn(frame.outer, kMaxColumnWidth, QMargins(0, 8, 0, 24), columnName);
    frame.column->setSpacing(12);
    return frame;
}

}  // namespace quillet

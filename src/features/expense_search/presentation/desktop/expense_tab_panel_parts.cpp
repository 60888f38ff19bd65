/*
 * Builds the header and loading page of a result card and applies the common list settings. The
 * functions keep no state: new widgets become children of the parent passed in, which owns them.
 */
#include "features/expense_search/presentation/desktop/expense_tab_panel_parts.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

namespace quillet::expense_tab_parts {

// Returns the inner row rather than the header widget, so that callers can append to it; they
// reach the widget through parentWidget(). The closing spacing separates the title from whatever
// they add.
QHBoxLayout* addHeader(QWidget* panel, QVBoxLayout* layout, const QString& iconName, const QString& title,
                       const QString& titleObjectName) {
    auto* header = new QWidget(panel);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    auto* icon = new QLabel(header);
    icon->setPixmap(IconFont::icon(iconName, AppColors::primary, 20).pixmap(20, 20));
    headerRow->addWidget(icon);
    auto* titleLabel = new QLabel(title, header);
    titleLabel->setObjectName(titleObjectName);
    titleLabel->setTextFormat(Qt::PlainText);
    QFont font = titleLabel->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    titleLabel->setFont(font);
    headerRow->addWidget(titleLabel);
    headerRow->addSpacing(12);
    layout->addWidget(header);
    return headerRow;
}

QWidget* loadingPage(QWidget* parent) {
    auto* loading = new QWidget(parent);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(32, loading), 0, Qt::AlignCenter);
    return loading;
}

void setUpRowsView(QListView* rows, const QString& objectName) {
    rows->setObjectName(objectName);
    rows->setFrameShape(QFrame::NoFrame);
    // Without tracking, the view gets mouse moves only while a button is held.
    rows->setMouseTracking(true);
    rows->setSelectionMode(QAbstractItemView::NoSelection);
    rows->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The viewport is the widget under the mouse over the rows, so the cursor is set there.
    rows->viewport()->setCursor(Qt::PointingHandCursor);
}

}  // namespace quillet::expense_tab_parts

#pragma once

#include <QString>

class QHBoxLayout;
class QListView;
class QVBoxLayout;
class QWidget;

namespace quillet {

// What the expense and income result cards of the expenses tab share.
namespace expense_tab_parts {

// The card's header row (icon in the accent colour and title) added to
// `layout`; the caller adds the count, the total and any actions.
QHBoxLayout* addHeader(QWidget* panel, QVBoxLayout* layout, const QString& iconName, const QString& title,
                       const QString& titleObjectName);
// A centred progress ring, shown in place of the rows while a search runs.
QWidget* loadingPage(QWidget* parent);
// A result list: no frame or selection, hover repaint, pixel scrolling.
void setUpRowsView(QListView* rows, const QString& objectName);

}  // namespace expense_tab_parts

}  // namespace quillet

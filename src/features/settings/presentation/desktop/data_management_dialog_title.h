#pragma once

#include <QColor>
#include <QString>

class QHBoxLayout;
class QWidget;

namespace quillet {

// The head of a dialog of the data management page: an icon in its colour
// and the bold title beside it, for the dialog's card.
QHBoxLayout* dataManagementDialogTitle(QWidget* card, const QString& icon, const QColor& colour, const QString& title,
                                       const QString& titleName);

}  // namespace quillet

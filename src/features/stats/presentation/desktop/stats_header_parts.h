#pragma once

#include <QString>

class QToolButton;
class QWidget;

namespace quillet {

// The bordered box of a header control of the statistics tab (the period
// label, the month label, the mode menu), as a style sheet for `objectName`.
QString statsHeaderBoxStyle(const QString& objectName, bool dark, const QString& padding);

// The small "Today" chip inside such a box.
QToolButton* statsTodayChip(const QString& objectName, QWidget* parent);

}  // namespace quillet

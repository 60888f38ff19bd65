#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace quillet {

// Fills `host` with a frameless scroll area whose page is one column, and
// returns the column: the month bodies of the statistics tab scroll as one.
QVBoxLayout* addStatsScrollColumn(QWidget* host, const QString& scrollName);

}  // namespace quillet

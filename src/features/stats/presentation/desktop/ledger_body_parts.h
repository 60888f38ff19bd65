#pragma once

#include "features/stats/presentation/widgets/category_pie_chart.h"

#include <QString>

class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace quillet {

class ProviderContainer;

// Pieces both ledger month bodies (expenses and incomes) place.

// The body's header row: a flexible space, then the refresh button (F5),
// which stands for the mobile pull-to-refresh gesture.
QWidget* ledgerBodyRefreshRow(const QString& buttonName, QWidget* parent, QToolButton** button);

// A week-calendar icon in the primary colour and "주간 리포트".
QWidget* weeklyReportSectionTitle(const QString& objectName, QWidget* parent);

// A card with a muted background and the message centred in muted text.
QLabel* ledgerMessageCard(const QString& message, const QString& objectName, QWidget* parent);

// A donut of the month, made anew (a new currency needs a new formatter)
// in place of `current`, or first in the column. Its compare switch is the
// shared one; the value the chart passes is ignored.
CategoryPieChart* placeMonthCategoryPie(ProviderContainer& container, CategoryPieChart::Options options, const QString& objectName,
                                        QVBoxLayout* column, CategoryPieChart* current, QWidget* parent);

}  // namespace quillet

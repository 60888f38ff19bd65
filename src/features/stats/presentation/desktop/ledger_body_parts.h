#pragma once

#include <QString>

class QLabel;
class QToolButton;
class QWidget;

namespace quillet {

// Pieces both ledger month bodies (expenses and incomes) place.

// The body's header row: a flexible space, then the refresh button (F5),
// which stands for the mobile pull-to-refresh gesture.
QWidget* ledgerBodyRefreshRow(const QString& buttonName, QWidget* parent, QToolButton** button);

// A week-calendar icon in the primary colour and "주간 리포트".
QWidget* weeklyReportSectionTitle(const QString& objectName, QWidget* parent);

// A card with a muted background and the message centred in muted text.
QLabel* ledgerMessageCard(const QString& message, const QString& objectName, QWidget* parent);

}  // namespace quillet

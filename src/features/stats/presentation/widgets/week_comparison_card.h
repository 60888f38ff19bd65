#pragma once

#include <QDateTime>
#include <QFrame>
#include <QString>

class QLabel;

namespace quillet {

// The week's total against the week before: the date range, the total and,
// when the change is not zero, a red (more spent) or green (less spent)
// badge with the change and a line that says which.
class WeekComparisonCard : public QFrame {
public:
    // `currencySymbol` is "$", "円" or "원"; `locale` the currency's ("ko_KR", ...).
    WeekComparisonCard(qint64 totalAmount, double changePercentage, QDateTime weekStart, QDateTime weekEnd,
                       QString currencySymbol, QString locale, QWidget* parent = nullptr);

    QLabel* rangeLabel() const { return _range; }
    QLabel* totalLabel() const { return _total; }
    QWidget* badge() const { return _badge; }          // none for a change of 0
    QLabel* badgeText() const { return _badgeText; }   // none for a change of 0
    QLabel* description() const { return _description; }  // none for a change of 0

    // "3/4 - 3/10".
    static QString formatDateRange(const QDateTime& weekStart, const QDateTime& weekEnd);

private:
    QLabel* _range = nullptr;
    QLabel* _total = nullptr;
    QWidget* _badge = nullptr;
    QLabel* _badgeText = nullptr;
    QLabel* _description = nullptr;
};

}  // namespace quillet

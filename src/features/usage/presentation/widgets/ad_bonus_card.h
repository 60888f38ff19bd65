#pragma once

#include <QFrame>

class QLabel;

namespace quillet {

// What watching ads has earned: uses per ad, and today's and this month's
// bonus side by side.
class AdBonusCard : public QFrame {
public:
    explicit AdBonusCard(QWidget* parent = nullptr);

    void setBonuses(int perWatch, int dailyBonus, int monthlyBonus);

    static QString perWatchText(int perWatch);
    static QString bonusValueText(int bonus);

    QLabel* perWatchLabel() const { return _perWatch; }
    QLabel* dailyBonusLabel() const { return _daily; }
    QLabel* monthlyBonusLabel() const { return _monthly; }

private:
    QLabel* _perWatch = nullptr;
    QLabel* _daily = nullptr;
    QLabel* _monthly = nullptr;
};

}  // namespace quillet

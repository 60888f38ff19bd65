#pragma once

#include <QColor>
#include <QFrame>

class QLabel;

namespace quillet {

class UsageBar;

// One allowance of AI analyses (today's or this month's): what is left in a
// chip, a bar of what was used out of the allowance and its bonus, and the
// used and allowance texts. Red once nothing is left.
class UsageCard : public QFrame {
public:
    struct Figures {
        int used = 0;
        int limit = 0;
        int bonus = 0;
        int remaining = 0;
    };

    UsageCard(const QString& title, const QString& icon, const QColor& colour, QWidget* parent = nullptr);

    void setFigures(const Figures& figures);
    // The white rounded frame the page's cards share.
    static void styleAsUsageCard(QFrame* frame);

    // Used out of limit plus bonus, within 0…1; 0 when there is no allowance.
    static qreal fillFraction(const Figures& figures);
    static QString remainingText(int remaining);
    static QString usedText(int used);
    static QString allowanceText(int limit, int bonus);

    qreal fill() const;
    QColor barColour() const;
    QLabel* remainingChip() const { return _chip; }
    QLabel* usedLabel() const { return _used; }
    QLabel* allowanceLabel() const { return _allowance; }

private:
    QColor _colour;
    QLabel* _chip = nullptr;
    UsageBar* _bar = nullptr;
    QLabel* _used = nullptr;
    QLabel* _allowance = nullptr;
};

}  // namespace quillet

#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace quillet {

class CurrencyFormatter;

// What one small budget card of the home shows.
struct MiniBudgetCardData {
    QString iconName;
    QString title;
    double usageRate = 0;  // may be infinite
    qint64 usedAmount = 0;
    qint64 totalAmount = 0;
    std::optional<QString> subtitle;
    bool clickable = false;    // the total opens something
    bool signedTotal = false;  // the total is written with its sign
};

// One category or custom budget as a small card 220 wide: icon, name and
// period, how much of it is used, a bar, and the used and total amounts.
// Painted in one pass; only the total at the bottom right reacts to clicks.
class MiniBudgetCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 220;

    MiniBudgetCard(MiniBudgetCardData data, std::shared_ptr<const CurrencyFormatter> formatter, QWidget* parent = nullptr);

    const MiniBudgetCardData& data() const { return _data; }
    // Red when used up or not finite, amber from 80 %, teal below.
    static QColor stateColour(double usageRate);
    // "예산 초과" when not finite, else "120% 사용" (halves up), in the interface language.
    static QString stateText(double usageRate);
    // Where the total sits, the one clickable place.
    QRect totalArea() const;

    QSize sizeHint() const override { return {kWidth, 118}; }

Q_SIGNALS:
    void totalClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString totalText() const;

    MiniBudgetCardData _data;
    std::shared_ptr<const CurrencyFormatter> _formatter;
};

}  // namespace quillet

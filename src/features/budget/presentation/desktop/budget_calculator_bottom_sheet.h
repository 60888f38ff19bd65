#pragma once

#include "core/currency/currency_config.h"
#include "widgets/sheet_frame.h"

#include <QList>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace quillet {

class CurrencyFormatter;

// Recommends a monthly budget from a rough income range of the user's
// currency and a budget style. The income is used here only and never
// stored; the sheet closes with the recommended amount when applied.
class BudgetCalculatorBottomSheet : public SheetFrame {
public:
    BudgetCalculatorBottomSheet(std::shared_ptr<const CurrencyFormatter> formatter, QWidget* parent = nullptr);

    // The applied amount, none when the sheet was closed otherwise.
    static QCoro::Task<std::optional<qint64>> show(QWidget* parent, std::shared_ptr<const CurrencyFormatter> formatter);

    void selectIncomeRange(int index);
    void selectStyle(int index);
    void apply();
    std::optional<qint64> recommendedBudget() const;
    const std::optional<qint64>& result() const { return _applied; }

    QPushButton* incomeRangeChip(int index) const { return _rangeChips.value(index); }
    QPushButton* styleChip(int index) const { return _styleChips.value(index); }
    QPushButton* applyButton() const { return _apply; }
    QWidget* styleSection() const { return _styleSection; }
    QLabel* recommendationAmount() const { return _amount; }
    QLabel* recommendationBasis() const { return _basis; }

private:
    void render();

    std::shared_ptr<const CurrencyFormatter> _formatter;
    std::optional<int> _range;
    int _style;
    std::optional<qint64> _applied;
    QList<QPushButton*> _rangeChips;
    QList<QPushButton*> _styleChips;
    QList<QLabel*> _badges;
    QWidget* _styleSection = nullptr;
    QLabel* _amount = nullptr;
    QLabel* _basis = nullptr;
    QPushButton* _apply = nullptr;
};

}  // namespace quillet

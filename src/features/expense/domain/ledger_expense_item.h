#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "models/expense.h"

#include <QString>

#include <memory>

namespace quillet {

// One expense row of a ledger month, from either ledger. Rows answer what
// month lists show and sum; the shared ledger adds its own kind.
class LedgerExpenseItem {
public:
    virtual ~LedgerExpenseItem() = default;

    virtual LedgerScope scope() const = 0;
    virtual qint64 localId() const = 0;  // 0 when the row has none
    virtual qint64 date() const = 0;     // ms since the epoch
    virtual qint64 amount() const = 0;   // whole, halves away from zero
    virtual QString categoryId() const = 0;
    virtual bool isExcludedFromBudget() const = 0;
    virtual QString store() const = 0;
    virtual QString categoryName() const = 0;
    virtual QString categoryIcon() const = 0;
    virtual bool isInstallment() const = 0;
    virtual qint64 installmentMonths() const = 0;  // 0 when missing
    virtual std::optional<QString> installmentGroupId() const = 0;

    // "personal:<id>" or "shared:<id>": unique across both ledgers.
    QString scopedKey() const;
};

// A personal expense with its category's display name and icon name.
class PersonalLedgerExpenseItem final : public LedgerExpenseItem {
public:
    PersonalLedgerExpenseItem(Expense expense, QString categoryName, QString categoryIcon)
        : _expense(std::move(expense)), _categoryName(std::move(categoryName)), _categoryIcon(std::move(categoryIcon)) {}

    const Expense& expense() const { return _expense; }

    LedgerScope scope() const override { return LedgerScope::personal; }
    qint64 localId() const override { return _expense.id.value_or(0); }
    qint64 date() const override { return _expense.date; }
    qint64 amount() const override;
    QString categoryId() const override { return _expense.categoryId; }
    bool isExcludedFromBudget() const override { return _expense.isExcludedFromBudget; }
    QString store() const override { return _expense.store; }
    QString categoryName() const override { return _categoryName; }
    QString categoryIcon() const override { return _categoryIcon; }
    bool isInstallment() const override { return _expense.isInstallment; }
    qint64 installmentMonths() const override { return _expense.installmentMonths.value_or(0); }
    std::optional<QString> installmentGroupId() const override { return _expense.installmentGroupId; }

private:
    Expense _expense;
    QString _categoryName;
    QString _categoryIcon;
};

using LedgerExpenseItemPtr = std::shared_ptr<const LedgerExpenseItem>;

}  // namespace quillet

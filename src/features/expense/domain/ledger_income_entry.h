#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_income.h"
#include "models/income.h"

#include <QDateTime>
#include <QHash>

#include <memory>

namespace quillet {

// One income row of a ledger month. Views tell the kinds apart by scope()
// and show a personal or a shared income row.
class LedgerIncomeEntry {
public:
    virtual ~LedgerIncomeEntry() = default;
    virtual LedgerScope scope() const = 0;
    virtual QDateTime dateTime() const = 0;
    virtual qint64 amount() const = 0;  // whole, halves away from zero
};

class PersonalLedgerIncomeEntry final : public LedgerIncomeEntry {
public:
    explicit PersonalLedgerIncomeEntry(Income income) : _income(std::move(income)) {}
    const Income& income() const { return _income; }

    LedgerScope scope() const override { return LedgerScope::personal; }
    QDateTime dateTime() const override { return _income.dateTime(); }
    qint64 amount() const override;

private:
    Income _income;
};

// A shared income with the month's income-category names (deleted ones
// included), shared by every entry of one loaded month.
class SharedLedgerIncomeEntry final : public LedgerIncomeEntry {
public:
    SharedLedgerIncomeEntry(SharedIncome income, std::shared_ptr<const QHash<QString, QString>> categoryNames)
        : _income(std::move(income)), _categoryNames(std::move(categoryNames)) {}
    const SharedIncome& income() const { return _income; }
    // None when the income has no category or the group never had it.
    std::optional<QString> categoryName() const;
    const std::shared_ptr<const QHash<QString, QString>>& categoryNames() const { return _categoryNames; }

    LedgerScope scope() const override { return LedgerScope::shared; }
    QDateTime dateTime() const override { return _income.dateTime(); }
    qint64 amount() const override;

private:
    SharedIncome _income;
    std::shared_ptr<const QHash<QString, QString>> _categoryNames;
};

using LedgerIncomeEntryPtr = std::shared_ptr<const LedgerIncomeEntry>;

}  // namespace quillet

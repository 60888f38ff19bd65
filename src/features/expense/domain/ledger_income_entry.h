#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "models/income.h"

#include <QDateTime>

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

using LedgerIncomeEntryPtr = std::shared_ptr<const LedgerIncomeEntry>;

}  // namespace quillet

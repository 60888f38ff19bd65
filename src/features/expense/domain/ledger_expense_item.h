#pragma once

#include "core/time/instant.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "models/expense.h"

#include <QList>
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
    // What the ledger tie-break orders rows of one instant by.
    virtual std::optional<QString> cloudId() const = 0;
    virtual std::optional<Instant> createdAt() const = 0;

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
    std::optional<QString> cloudId() const override { return _expense.cloudId; }
    std::optional<Instant> createdAt() const override { return _expense.createdAt; }

private:
    Expense _expense;
    QString _categoryName;
    QString _categoryIcon;
};

struct SharedExpense;

// A shared expense as a flat immutable row, with the display name and icon
// name of its group category. The series id is not kept: a series delete
// reads the expense again.
class SharedLedgerExpenseItem final : public LedgerExpenseItem {
public:
    struct Fields {
        qint64 id = 0;
        QString groupId;
        QString store;
        qint64 amount = 0;
        qint64 date = 0;
        QString categoryId;
        QString categoryName;
        QString categoryEmoji;
        std::optional<QString> memo;
        std::optional<QString> paymentMethodId;
        bool isFixedExpense = false;
        bool isInstallment = false;
        std::optional<qint64> installmentMonths;
        std::optional<qint64> installmentCurrent;
        bool isExcludedFromBudget = false;
        std::optional<QString> cloudId;
        std::optional<Instant> createdAt;
        std::optional<QString> imagePath;
        std::optional<Instant> imageUploadedAt;
        std::optional<Instant> imagePurgedAt;
    };

    explicit SharedLedgerExpenseItem(Fields fields) : _f(std::move(fields)) {}
    static SharedLedgerExpenseItem fromSharedExpense(const QString& categoryName, const QString& categoryIcon,
                                                     const SharedExpense& expense);

    const Fields& fields() const { return _f; }
    const QString& groupId() const { return _f.groupId; }
    // For the receipt image viewer: no local id, its four flags false.
    Expense toImageDisplayExpense() const;

    LedgerScope scope() const override { return LedgerScope::shared; }
    qint64 localId() const override { return _f.id; }
    qint64 date() const override { return _f.date; }
    qint64 amount() const override { return _f.amount; }
    QString categoryId() const override { return _f.categoryId; }
    bool isExcludedFromBudget() const override { return _f.isExcludedFromBudget; }
    QString store() const override { return _f.store; }
    QString categoryName() const override { return _f.categoryName; }
    QString categoryIcon() const override { return _f.categoryEmoji; }
    bool isInstallment() const override { return _f.isInstallment; }
    qint64 installmentMonths() const override { return _f.installmentMonths.value_or(0); }
    std::optional<QString> installmentGroupId() const override { return std::nullopt; }
    std::optional<QString> cloudId() const override { return _f.cloudId; }
    std::optional<Instant> createdAt() const override { return _f.createdAt; }

private:
    Fields _f;
};

using LedgerExpenseItemPtr = std::shared_ptr<const LedgerExpenseItem>;

// A new list, newest first: date, then the ledger tie-break on cloud ids and
// creation times, then personal rows before shared ones, then id.
QList<LedgerExpenseItemPtr> sortedByDateDesc(const QList<LedgerExpenseItemPtr>& items);

}  // namespace quillet

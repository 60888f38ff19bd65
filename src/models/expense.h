#pragma once

#include "core/database/row.h"
#include "base/result.h"
#include "core/time/instant.h"
#include "models/expense_input_source.h"
#include "models/purchase_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// One personal expense, the in-memory form of a row of `expenses`. In memory
// `imagePath` is the resolved full path of the receipt; the row keeps only
// its file name.
struct Expense {
    std::optional<qint64> id;
    QString store;
    double amount = 0.0;
    QString categoryId = QStringLiteral("other");
    qint64 date = 0;  // ms since the epoch
    std::optional<QString> originalText;
    std::optional<QString> imagePath;
    QList<PurchaseItem> items;
    std::optional<QString> memo;
    bool isFixedExpense = false;
    std::optional<QString> fixedExpenseId;
    bool isInstallment = false;
    std::optional<qint64> installmentMonths;
    std::optional<qint64> installmentCurrent;
    std::optional<QString> installmentGroupId;
    bool isEarlyPayoff = false;
    bool isExcludedFromBudget = false;
    std::optional<Instant> createdAt;
    std::optional<Instant> updatedAt;
    std::optional<ExpenseInputSource> inputSource;
    std::optional<QString> aiSuggestedCategoryId;
    std::optional<QString> paymentMethodId;
    std::optional<Instant> imageUploadedAt;
    std::optional<Instant> imagePurgedAt;
    std::optional<QString> cloudId;

    // Throws RecordFormatError when `store`, `amount` or `date` is missing or
    // of the wrong type; every optional value of the wrong type reads as absent.
    static Expense fromMap(const Row& row);
    // fromMap as a value: a malformed row gives a Failure.
    static Result<Expense> tryFromMap(const Row& row);
    // The row for inserts and updates. Never carries the columns that the data
    // source and the synchronisation own; `cloud_id` only when there is one,
    // so an update leaves a stored cloud id alone.
    Row toMap() const;

    // The fields a copy may replace; everything else is copied.
    struct Changes {
        std::optional<double> amount;
        std::optional<QString> cloudId;
        std::optional<qint64> installmentCurrent;
        std::optional<QString> installmentGroupId;
        std::optional<qint64> installmentMonths;
        std::optional<bool> isInstallment;
        bool clearImagePath = false;
    };
    Expense copyWith(const Changes& changes) const;

    // The values the entry screen edits.
    struct Edit {
        double amount = 0.0;
        QString categoryId;
        qint64 date = 0;
        std::optional<QString> fixedExpenseId;
        std::optional<qint64> installmentMonths;
        bool isExcludedFromBudget = false;
        bool isFixedExpense = false;
        bool isInstallment = false;
        QList<PurchaseItem> items;
        std::optional<QString> memo;
        std::optional<QString> paymentMethodId;
        QString store;
    };
    // The stored expense after an edit: the edited values, an empty memo made
    // absent, updatedAt now, everything else kept.
    static Expense editedFrom(const Expense& stored, const Edit& edit);

    // The memo on one line, or absent.
    std::optional<QString> memoInline() const;

    bool operator==(const Expense&) const = default;
};

}  // namespace quillet

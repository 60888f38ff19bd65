#pragma once

#include "base/json_fwd.h"
#include "core/database/row.h"
#include "core/time/instant.h"
#include "models/expense.h"
#include "models/expense_input_source.h"
#include "models/purchase_item.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace quillet {

class Statement;

// An expense of a shared ledger (group) in the one form that serves the
// backend table `sync_shared_expenses`, the mirror `shared_expenses` and
// memory. In memory `imagePath` is a usable path; both tables keep its
// stored form. The readers throw RecordFormatError for a row that lacks a
// required column, so the operation reading it fails as a whole.
struct SharedExpense {
    std::optional<qint64> id;  // local mirror id; never leaves this machine
    std::optional<QString> cloudId;
    QString groupId;
    QString sharedCategoryId;
    QString createdByUserId;
    QString store;
    double amount = 0.0;
    qint64 date = 0;  // ms since the epoch
    std::optional<QString> originalText;
    std::optional<QString> imagePath;
    std::optional<QList<PurchaseItem>> items;  // none and empty are stored alike ("[]")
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
    std::optional<Instant> deletedAt;
    std::optional<ExpenseInputSource> inputSource;
    std::optional<QString> aiSuggestedCategoryId;
    std::optional<QString> paymentMethodId;
    std::optional<Instant> imageUploadedAt;
    std::optional<Instant> imagePurgedAt;

    bool operator==(const SharedExpense&) const = default;

    // The columns every read of whole backend rows selects.
    static const QString& remoteReadColumns();

    static SharedExpense fromLocalMap(const Row& row);
    // Every row the statement (bound, not yet stepped) gives, read by type
    // from its columns with the rules of fromLocalMap, without building rows.
    static QList<SharedExpense> readLocalRows(Statement& statement);
    static SharedExpense fromRemoteMap(const Json& row);
    // `shared_expenses` row: flags 1/0, `is_dirty` 0, `source_device` "desktop",
    // times as held; `id` only when set.
    Row toLocalMap() const;
    // `sync_shared_expenses` row: times in UTC; `updated_by_user_id` only
    // with a user; `created_at` / `updated_at` left out when absent.
    Json toRemoteMap(const std::optional<QString>& updatedByUserId) const;

    // The fields a copy may replace; everything else is copied.
    struct Changes {
        std::optional<qint64> id;
        std::optional<QString> groupId;
        std::optional<QString> sharedCategoryId;
        std::optional<QString> createdByUserId;
        std::optional<QString> store;
        std::optional<Instant> createdAt;
        std::optional<Instant> updatedAt;
        std::optional<QString> cloudId;
        // Drops the image path and both image markers.
        bool clearImagePath = false;
    };
    SharedExpense copyWith(const Changes& changes) const;

    // A personal expense for the receipt image viewer: no local id, the
    // four flags false.
    Expense toImageDisplayExpense() const;

    // A flag column that may hold a boolean or a number: a number counts
    // when its integer part is 1; anything else (text, null) is false.
    static bool _intFlag(const Json& value);
    static bool _intFlag(const QVariant& value);
    // "manual" / "scan" exactly; any other text is none.
    static std::optional<ExpenseInputSource> _parseInputSource(const std::optional<QString>& text);
};

}  // namespace quillet

#pragma once

#include "core/time/instant.h"
#include "models/expense_input_source.h"
#include "models/purchase_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// An expense of a shared ledger (group), as the shared-ledger repositories
// hold it. A plain value: the mirror's row format and the backend calls
// belong to the shared-ledger data.
struct SharedExpense {
    std::optional<qint64> id;  // local mirror id
    std::optional<QString> cloudId;
    QString groupId;
    QString sharedCategoryId;
    QString createdByUserId;
    QString store;
    double amount = 0.0;
    qint64 date = 0;  // ms since the epoch
    std::optional<QString> originalText;
    std::optional<QString> imagePath;
    std::optional<QList<PurchaseItem>> items;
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
};

}  // namespace quillet

#pragma once

#include "core/time/instant.h"
#include "platform/state/provider.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quillet {

struct Expense;
struct ExpenseAttachment;

// Where an image row's picture can be had on this machine: the stored
// values of the row (its cloud id, or the attachment id for a photo memo).
struct ExpenseImageRef {
    std::optional<QString> cloudId;
    std::optional<QString> groupId;
    std::optional<Instant> purgedAt;
    std::optional<Instant> uploadedAt;
    std::optional<QString> imageValue;

    static ExpenseImageRef ofReceipt(const Expense& expense, const std::optional<QString>& groupId);
    static ExpenseImageRef ofMemo(const ExpenseAttachment& memo);
};

// The local paths of expense images, restored from the backend when the
// file is not here (the image sync service); none when they cannot be had.
struct ExpenseImageLookup {
    std::function<QCoro::Task<std::optional<QString>>(ExpenseImageRef)> original;
    std::function<QCoro::Task<std::optional<QString>>(ExpenseImageRef)> thumb;
};

// By default the container's image sync service; tests may slow it down or
// make it fail.
extern const ValueProvider<ExpenseImageLookup> expenseImageLookupProvider;

}  // namespace quillet

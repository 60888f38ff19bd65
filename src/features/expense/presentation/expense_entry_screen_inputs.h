#pragma once

#include "features/batch/domain/linked_source.h"
#include "features/expense/domain/payment_source_type.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "models/parsed_expense_data.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace quillet {

// What the mobile-style expense entry screen is opened with; fixed for the
// screen's life. Absent values are "not given".
struct ExpenseEntryScreenInputs {
    // An expense draft the AI read, applied once when the form is first ready.
    std::optional<ParsedExpenseData> parsedData;
    // The image the draft was read from.
    std::optional<QString> imagePath;
    bool fromSharedImage = false;
    bool fromNotification = false;
    // The moment a new entry starts with.
    std::optional<QDateTime> date;
    std::optional<PaymentSourceType> sourceType;
    std::optional<QList<LinkedSource>> linkedSources;
    std::optional<QString> ocrText;
    std::optional<QString> notificationAppName;
    // Identifies the AI reading of `parsedData`: the user's decision on it is reported.
    std::optional<QString> aiRecognitionTraceId;
    // Editing an item of the receipt queue: the form hands it back instead of saving.
    bool queueEditMode = false;
    std::optional<QString> batchItemId;
    std::optional<QDateTime> capturedAt;

    // The ledger a new entry starts in (the main ledger when none).
    std::optional<LedgerRef> initialLedger;
    // A shared-ledger expense to edit, the access its route resolved and the
    // signed-in user.
    std::optional<qint64> sharedExpenseId;
    std::optional<SharedLedgerAccessReady> sharedAccess;
    std::optional<QString> accountUserId;

    // The route's arguments as the shared-ledger entry routes hand them on
    // ("parsedData", "imagePath", ..., "sharedGroupId", "expenseId").
    static ExpenseEntryScreenInputs fromRouteArguments(const QVariantMap& arguments);
};

}  // namespace quillet

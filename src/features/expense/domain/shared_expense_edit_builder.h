#pragma once

#include "core/time/instant.h"
#include "features/shared_ledger/domain/shared_expense.h"
#include "models/expense_input_source.h"
#include "models/purchase_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quillet {

// The rows a shared ledger stores for what the entry form holds: one row
// for a new expense or an edit, or one row per month of an instalment
// purchase. Pure: it reads no store. An edit keeps what the form does not
// edit from the stored row: identity, group, creator, creation time,
// original text, links, input source, AI suggestion, image and deletion.
class SharedExpenseEditBuilder {
public:
    struct Form {
        std::optional<QString> aiSuggestedCategoryId;
        QString currentUserId;
        QDateTime date;
        QString groupId;
        std::optional<ExpenseInputSource> inputSource;
        double amount = 0.0;
        std::optional<qint64> installmentMonths;
        bool isExcludedFromBudget = false;
        QList<PurchaseItem> items;
        QString memo;
        // Makes the group id of an instalment row that has none.
        std::function<QString()> newInstallmentGroupId;
        Instant now;
        std::optional<SharedExpense> stored;  // the row being edited; none for a new expense
        std::optional<QString> paymentMethodId;
        std::optional<QString> receiptImagePath;
        QString sharedCategoryId;
        QString store;
    };

    struct SeriesForm {
        std::optional<QString> aiSuggestedCategoryId;
        QList<qint64> amounts;  // one per month, as the instalment calculator split the total
        QDateTime firstDate;
        QString currentUserId;
        QString groupId;
        std::optional<ExpenseInputSource> inputSource;
        QString installmentGroupId;
        bool isExcludedFromBudget = false;
        QList<PurchaseItem> items;
        QString memo;
        Instant now;
        std::optional<SharedExpense> stored;  // becomes the first row
        std::optional<QString> paymentMethodId;
        std::optional<QString> receiptImagePath;
        QString sharedCategoryId;
        QString store;
    };

    static SharedExpense build(const Form& form);
    // First month first; later months get the cloud ids "<group id>-r2", "-r3", ...
    static QList<SharedExpense> buildInstallmentSeries(const SeriesForm& form);
    // `months` later on the same day, or the month's last day when it is
    // shorter (31 January + 1 is 28 February); milliseconds are dropped.
    static QDateTime adjustInstallmentDate(const QDateTime& date, int months);
};

}  // namespace quillet

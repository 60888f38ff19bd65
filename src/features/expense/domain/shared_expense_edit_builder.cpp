/*
 * Turns the entry form into shared expense rows. A single save either copies the stored row and
 * lays the form's editable fields over it, or starts a blank row with creation data from the form.
 * An instalment purchase gives one row per amount, and the first of them can take over a stored
 * row's identity. Nothing is written here: the caller receives plain values to save.
 */
#include "features/expense/domain/shared_expense_edit_builder.h"

#include <algorithm>

namespace quillet {

namespace {

std::optional<QString> memoOrNone(const QString& memo) { return memo.isEmpty() ? std::nullopt : std::optional<QString>(memo); }

std::optional<QList<PurchaseItem>> itemsOrNone(const QList<PurchaseItem>& items) {
    return items.isEmpty() ? std::nullopt : std::optional<QList<PurchaseItem>>(items);
}

}  // namespace

SharedExpense SharedExpenseEditBuilder::build(const Form& form) {
    const std::optional<SharedExpense>& stored = form.stored;
    SharedExpense row;
    if (stored) {
        // What the form does not edit stays as stored.
        row = *stored;
    } else {
        row.groupId = form.groupId;
        row.createdByUserId = form.currentUserId;
        row.createdAt = form.now;
        row.inputSource = form.inputSource.value_or(ExpenseInputSource::manual);
        row.aiSuggestedCategoryId = form.aiSuggestedCategoryId;
    }
    row.sharedCategoryId = form.sharedCategoryId;
    row.store = form.store;
    row.amount = form.amount;
    row.date = form.date.toMSecsSinceEpoch();
    // A picture the row already has wins over the form's; an empty path counts as having none.
    if (!row.imagePath || row.imagePath->isEmpty()) row.imagePath = form.receiptImagePath;
    row.items = itemsOrNone(form.items);
    row.memo = memoOrNone(form.memo);
    if (stored) {
        // A stored row may lack some of its origin data. The form fills those gaps only and never
        // replaces a value that is there.
        if (!stored->inputSource) row.inputSource = form.inputSource.value_or(ExpenseInputSource::manual);
        if (!stored->aiSuggestedCategoryId) row.aiSuggestedCategoryId = form.aiSuggestedCategoryId;
        if (stored->groupId.isEmpty()) row.groupId = form.groupId;
        if (stored->createdByUserId.isEmpty()) row.createdByUserId = form.currentUserId;
        if (!stored->createdAt) row.createdAt = form.now;
    }
    // The form cannot switch an instalment on or off here, as the flag comes with the row. Missing
    // parts are completed, and a new group id is made only when the row has none.
    if (row.isInstallment) {
        if (form.installmentMonths) row.installmentMonths = form.installmentMonths;
        if (!row.installmentCurrent) row.installmentCurrent = 1;
        if (!row.installmentGroupId && form.newInstallmentGroupId) row.installmentGroupId = form.newInstallmentGroupId();
    } else {
        row.installmentMonths.reset();
        row.installmentCurrent.reset();
        row.installmentGroupId.reset();
    }
    row.isExcludedFromBudget = form.isExcludedFromBudget;
    row.updatedAt = form.now;
    row.paymentMethodId = form.paymentMethodId;
    return row;
}

QList<SharedExpense> SharedExpenseEditBuilder::buildInstallmentSeries(const SeriesForm& form) {
    QList<SharedExpense> rows;
    const qint64 months = form.amounts.size();
    for (qsizetype index = 0; index < form.amounts.size(); ++index) {
        const bool first = index == 0;
        const SharedExpense* stored = first && form.stored ? &*form.stored : nullptr;
        SharedExpense row;
        if (stored) {
            row.id = stored->id;
            row.cloudId = stored->cloudId;
            row.originalText = stored->originalText;
            row.imageUploadedAt = stored->imageUploadedAt;
            row.imagePurgedAt = stored->imagePurgedAt;
            row.deletedAt = stored->deletedAt;
        } else {
            // The id follows from the group and the position, so building the same series again
            // names the same rows. A series without a stored row begins with "-r1".
            row.cloudId = form.installmentGroupId + QStringLiteral("-r") + QString::number(index + 1);
        }
        row.groupId = stored && !stored->groupId.isEmpty() ? stored->groupId : form.groupId;
        row.createdByUserId = stored && !stored->createdByUserId.isEmpty() ? stored->createdByUserId : form.currentUserId;
        row.sharedCategoryId = form.sharedCategoryId;
        row.store = form.store;
        row.paymentMethodId = form.paymentMethodId;
        row.amount = double(form.amounts[index]);
        // Each date is counted from the first one and not from the row before, so a short month
        // does not carry on: 31 January is followed by 28 February and then 31 March.
        row.date = adjustInstallmentDate(form.firstDate, int(index)).toMSecsSinceEpoch();
        row.imagePath = stored && stored->imagePath && !stored->imagePath->isEmpty() ? stored->imagePath : form.receiptImagePath;
        // The items stay with the first month; on every row they would appear once per month.
        if (first) row.items = itemsOrNone(form.items);
        row.memo = memoOrNone(form.memo);
        row.isInstallment = true;
        row.installmentMonths = months;
        row.installmentCurrent = index + 1;
        row.installmentGroupId = form.installmentGroupId;
        row.isExcludedFromBudget = form.isExcludedFromBudget;
        row.createdAt = stored && stored->createdAt ? stored->createdAt : std::optional<Instant>(form.now);
        row.updatedAt = form.now;
        row.inputSource = stored && stored->inputSource ? stored->inputSource : form.inputSource.value_or(ExpenseInputSource::manual);
        row.aiSuggestedCategoryId = stored && stored->aiSuggestedCategoryId ? stored->aiSuggestedCategoryId : form.aiSuggestedCategoryId;
        rows.append(row);
    }
    return rows;
}

QDateTime SharedExpenseEditBuilder::adjustInstallmentDate(const QDateTime& date, int months) {
    const QDate day = date.date();
    // 31 October plus 4 gives month 14, which the loop turns into month 2 of the next year; the
    // day is then cut to 28, or 29 in a leap year.
    int month = day.month() + months;
    int year = day.year();
    while (month > 12) {
        month -= 12;
        ++year;
    }
    const int lastDay = QDate(year, month, 1).daysInMonth();
    const QTime time = date.time();
    return QDateTime(QDate(year, month, std::min(day.day(), lastDay)), QTime(time.hour(), time.minute(), time.second()));
}

}  // namespace quillet

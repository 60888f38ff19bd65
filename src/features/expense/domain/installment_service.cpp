/*
 * Turns one purchase into a series of monthly expenses and hands them to the repository, either as
 * a new series or by converting an expense that is already stored. Both ways take one group id and
 * the split amounts from InstallmentCalculator, and date payment i by counting i months from the
 * first one. A new series goes through saveAll, which is awaited; a conversion goes through
 * updateAndSaveAll, a plain call. An exception thrown while the payments are built comes back as a
 * Failure with the operation's prefix.
 */
#include "features/expense/domain/installment_service.h"

#include "features/expense/domain/expense_repository.h"
#include "features/expense/domain/installment_calculator.h"


namespace quillet {

namespace {

// One payment of a series; everything not named stays empty.
Expense payment(const QString& store, qint64 amount, const QString& categoryId, qint64 date,
                const std::optional<QString>& memo, int months, int current, const QString& groupId) {
    Expense expense;
    expense.store = store;
    expense.amount = double(amount);
    expense.categoryId = categoryId;
    expense.date = date;
    expense.memo = memo;
    expense.isInstallment = true;
    expense.installmentMonths = months;
    expense.installmentCurrent = current;
    expense.installmentGroupId = groupId;
    return expense;
}

}  // namespace

QList<Expense> InstallmentService::createInstallmentSeries(const SeriesForm& form) {
    const QString groupId = InstallmentCalculator::newGroupId();
    const QList<qint64> amounts = InstallmentCalculator::getInstallmentAmounts(form.total, form.months);
    QList<Expense> series;
    // Runs over the split amounts rather than form.months: a month count of 0 or 1 still gives one
    // payment, stored as 1 of 1.
    for (int i = 0; i < amounts.size(); ++i) {
        Expense expense = payment(form.store, amounts[i], form.categoryId, InstallmentCalculator::paymentDate(form.startDate, i),
                                  form.memo, int(amounts.size()), i + 1, groupId);
        expense.imagePath = form.imagePath;
        expense.paymentMethodId = form.paymentMethodId;
        expense.isExcludedFromBudget = form.isExcludedFromBudget;
        expense.inputSource = form.inputSource;
        expense.aiSuggestedCategoryId = form.aiSuggestedCategoryId;
        if (i == 0) expense.items = form.firstPaymentItems;
        series.append(expense);
    }
    return series;
}

// The form is taken by value because the coroutine keeps its own copy across the await, where a
// reference could outlive the caller's object.
QCoro::Task<Result<qint64>> InstallmentService::createAndSaveInstallmentExpenses(SeriesForm form) {
    const QString failurePrefix = QStringLiteral("할부 지출 저장 실패: ");
    QList<Expense> series;
    try {
        series = createInstallmentSeries(form);
    } catch (...) {
        co_return Failure(failurePrefix + describeException(std::current_exception()));
    }
    if (series.isEmpty()) co_return Failure(failurePrefix + QStringLiteral("no payments"));
    // Awaited in a plain statement (g++ 12 miscompiles some other forms).
    Result<QList<qint64>> saved = Failure(QString());
    saved = co_await _repository->saveAll(series);
    if (saved.isFailure()) co_return saved.failure();
    // The first id stands for payment 1, so saveAll has to answer its ids in the order of the
    // list.
    co_return Success<qint64>{saved.value().first()};
}

Result<qint64> InstallmentService::convertToInstallmentSeries(const Expense& expense, qint64 total, int months) {
    // Payment 1 replaces the stored row, so an expense without an id has nothing to update.
    if (!expense.id) return Failure(QStringLiteral("할부 전환 실패: 지출 ID가 없습니다"));
    // Stricter than a new series, which accepts a single payment: a conversion needs at least two.
    if (months <= 1) return Failure(QStringLiteral("할부 전환 실패: 개월 수가 올바르지 않습니다"));
    try {
        const QString groupId = InstallmentCalculator::newGroupId();
        const QList<qint64> amounts = InstallmentCalculator::getInstallmentAmounts(total, months);
        // A full copy keeps the id, date and other fields of the stored expense; only the amount
        // and the instalment fields change. With 100000 over 3 months it drops to 33333, and the
        // rest become 33333 and 33334.
        Expense first = expense;
        first.amount = double(amounts.first());
        first.isInstallment = true;
        first.installmentMonths = months;
        first.installmentCurrent = 1;
        first.installmentGroupId = groupId;
        QList<Expense> rest;
        for (int i = 1; i < amounts.size(); ++i) {
            // Built afresh instead of copied, so the later payments carry no id of the stored row.
            // Index i is also the month offset, and the payment number is i + 1.
            Expense next = payment(expense.store, amounts[i], expense.categoryId,
                                   InstallmentCalculator::paymentDate(expense.date, i), expense.memo, months, i + 1, groupId);
            next.isExcludedFromBudget = expense.isExcludedFromBudget;
            rest.append(next);
        }
        const Result<QList<qint64>> saved = _repository->updateAndSaveAll(first, rest);
        if (saved.isFailure()) return saved.failure();
        // The conversion keeps the row of payment 1, so its id is the one passed in and the saved
        // ids are not needed.
        return Success<qint64>{*expense.id};
    } catch (...) {
        return Failure(QStringLiteral("할부 전환 실패: ") + describeException(std::current_exception()));
    }
}

}  // namespace quillet

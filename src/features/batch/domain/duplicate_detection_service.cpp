/*
 * Looks for an expense of the same local day with exactly the same amount and a similar store, and
 * words the reason shown for it. One entry point loads the day from the personal repository and
 * hands it to the other, which also takes lists the caller has loaded and filters by day itself.
 * Each remaining expense is scored in list order until one reaches the threshold. Shared expenses
 * must first be converted into the common expense type. The service keeps no state between checks
 * beyond its currency symbol and repository.
 */
#include "features/batch/domain/duplicate_detection_service.h"

#include "base/log.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/rounding.h"
#include "core/text/edit_distance.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "platform/state/provider_container.h"
#include "models/purchase_item.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <stdexcept>

namespace quillet {

namespace {

const auto kTag = QStringLiteral("DuplicateDetection");

// Both the target and the stored expenses go through this conversion, so the time of day plays no
// part and the device's time zone decides where a day ends.
QDate localDayOf(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date(); }

// Month and day are not padded: 5 March 2025 gives "2025-3-5". Used for log lines, not for
// comparing days.
QString dayText(const QDate& day) {
    return QString::number(day.year()) + QLatin1Char('-') + QString::number(day.month()) + QLatin1Char('-') +
           QString::number(day.day());
}

// Share of the longer text that needs no edit: "cafe" against "cafes" is one edit over five
// characters, so 1 - 1/5 = 0.8. The empty cases return early, which also keeps the division away
// from a length of zero.
double textSimilarity(const QString& a, const QString& b) {
    if (a.isEmpty() && b.isEmpty()) return 1.0;
    if (a.isEmpty() || b.isEmpty()) return 0.0;
    if (a == b) return 1.0;
    const double longer = double(std::max(a.size(), b.size()));
    return 1.0 - double(editDistance(a, b)) / longer;
}

// Rounded to whole units and grouped by three with ",", whatever the language.
QString amountText(double amount, const QString& symbol) {
    // The fixed locale keeps the "," grouping independent of the device's settings: 12345.6
    // becomes "12,346" before the symbol is attached. The rounding affects this text only; amounts
    // are compared unrounded.
    static const QLocale grouping(QLocale::English, QLocale::UnitedStates);
    return CurrencyConfig::attachSymbol(grouping.toString(qlonglong(roundHalfAwayFromZero(amount))), symbol);
}

}  // namespace

DuplicateDetectionService::DuplicateDetectionService(QString currencySymbol,
                                                     std::shared_ptr<ExpenseRepository> personalExpenses)
    : _currencySymbol(std::move(currencySymbol)), _personalExpenses(std::move(personalExpenses)) {}

DuplicateCheckResult DuplicateDetectionService::checkDuplicate(qint64 date, const QString& store, double amount) const {
    log::debug(kTag, QStringLiteral("checkDuplicate: date=") + QString::number(date) + QStringLiteral(", amount=") +
                         realText(amount) + QStringLiteral(", store=") + store);
    // Only the target's local day is read (newest first, as the whole
    // ledger's list would be), not every live expense.
    const QDateTime day = QDateTime::fromMSecsSinceEpoch(date);
    const Result<QList<Expense>> sameDay = _personalExpenses->getByDateRange(day, day);
    // A failed read must not pass for an empty day, which would be reported as "no duplicate".
    if (sameDay.isFailure()) throw std::runtime_error(sameDay.message().toStdString());
    log::debug(kTag, QStringLiteral("Target date: ") + dayText(localDayOf(date)));
    log::debug(kTag, QStringLiteral("Found ") + QString::number(sameDay.value().size()) +
                         QStringLiteral(" expenses on same date"));
    return checkDuplicateIn(sameDay.value(), date, store, amount);
}

DuplicateCheckResult DuplicateDetectionService::checkDuplicateIn(const QList<Expense>& expenses, qint64 date,
                                                                 const QString& store, double amount) const {
    const QDate target = localDayOf(date);
    // The pointers refer into the caller's list, which must stay unchanged while they are in use;
    // this avoids copying each expense.
    QList<const Expense*> sameDay;
    for (const Expense& expense : expenses)
        if (localDayOf(expense.date) == target) sameDay.append(&expense);
    log::debug(kTag, QStringLiteral("Found ") + QString::number(sameDay.size()) + QStringLiteral(" expenses for same date"));
    if (sameDay.isEmpty()) {
        log::debug(kTag, QStringLiteral("No expenses found, returning noDuplicate"));
        return DuplicateCheckResult::noDuplicate();
    }
    // The first expense to qualify ends the search, even if a later one would score higher, so the
    // order of the list decides which expense the reason names.
    for (const Expense* expense : sameDay) {
        log::debug(kTag, QStringLiteral("Comparing with expense: id=") +
                             (expense->id ? QString::number(*expense->id) : QStringLiteral("null")) +
                             QStringLiteral(", amount=") + realText(expense->amount) + QStringLiteral(", store=") +
                             expense->store);
        const double score = similarity(expense->store, store, expense->amount, amount);
        log::debug(kTag, QStringLiteral("Similarity score: ") + realText(score) + QStringLiteral(" (threshold: ") +
                             realText(kThreshold) + QLatin1Char(')'));
        if (score >= kThreshold) {
            log::debug(kTag, QStringLiteral("DUPLICATE FOUND!"));
            return DuplicateCheckResult::duplicate(buildReason(*expense, score));
        }
    }
    log::debug(kTag, QStringLiteral("No duplicate found"));
    return DuplicateCheckResult::noDuplicate();
}

double DuplicateDetectionService::similarity(const QString& existingStore, const QString& newStore,
                                             double existingAmount, double newAmount) {
    // Amounts are compared exactly, without tolerance. A different amount ends the scoring here,
    // as a perfect store match could add no more than 0.3, far below the threshold.
    const double amountPart = existingAmount == newAmount ? 1.0 : 0.0;
    if (amountPart == 0.0) return 0.0;
    const QString a = existingStore.trimmed().toLower();
    const QString b = newStore.trimmed().toLower();
    // With equal amounts, a blank store gives 0.7 + 0.5 * 0.3 = 0.85 and still counts as a
    // duplicate. For two named stores the similarity has to exceed one third, because only then
    // does its share lift 0.7 to the 0.8 threshold.
    const double storePart = (!a.isEmpty() && !b.isEmpty()) ? textSimilarity(a, b) : 0.5;
    // This file is built without floating-point contraction: a store part of
    // exactly one third must give 0.7999999999999999, below the threshold.
    return amountPart * 0.7 + storePart * 0.3;
}

// Fields not assigned here keep the defaults of Expense. The id is that of the shared expense, so
// it must not be looked up in the personal ledger.
QList<Expense> DuplicateDetectionService::fromSharedExpenses(const QList<SharedExpense>& sharedExpenses) {
    QList<Expense> expenses;
    for (const SharedExpense& shared : sharedExpenses) {
        if (shared.deletedAt) continue;
        Expense expense;
        expense.id = shared.id;
        expense.store = shared.store;
        expense.amount = shared.amount;
        expense.categoryId = shared.sharedCategoryId;
        expense.date = shared.date;
        expense.memo = shared.memo;
        expenses.append(expense);
    }
    return expenses;
}

// Joins store, amount, month/day and score with " / " between the first three. The percentage is
// cut off, not rounded: a score of 0.9667 is shown as 96%.
QString DuplicateDetectionService::buildReason(const Expense& expense, double score) const {
    const QDate day = localDayOf(expense.date);
    return expense.store + QStringLiteral(" / ") + amountText(expense.amount, _currencySymbol) + QStringLiteral(" / ") +
           QString::number(day.month()) + QLatin1Char('/') + QString::number(day.day()) + QStringLiteral(" (유사도: ") +
           QString::number(qint64(score * 100)) + QStringLiteral("%)");
}

const Provider<DuplicateDetectionService> duplicateDetectionServiceProvider{
    [](Ref& ref) {
        // The symbol is copied into the service, so the currency has to be watched: an instance
        // that outlived a currency change would go on writing the old symbol.
        const std::shared_ptr<const CurrencyConfig> currency = ref.watch(currencyConfigProvider);
        return std::make_shared<DuplicateDetectionService>(currency->symbol(), ref.read(expenseRepositoryProvider));
    },
    QStringLiteral("duplicateDetectionServiceProvider")};

}  // namespace quillet

/*
 * Keeps a rolling year of expenses filled from the active templates. One run restores the active
 * templates that still carry a deactivation marker, registers the months due, and then withdraws
 * future registrations of inactive templates. The restore comes first because it can add skipped
 * months, which the registration step must respect. Registering, withdrawing and restoring all
 * name a month's registration by the same derived cloud id, so they depend on that derivation
 * staying stable.
 */
#include "features/expense/domain/fixed_expense_auto_registration_service.h"

#include "base/log.h"
#include "core/time/now_instant.h"
#include "features/expense/domain/expense_repository.h"
#include "features/expense/domain/fixed_expense_repository.h"
#include "features/expense/domain/linked_expense_records.h"
#include "platform/clock/clock.h"

#include <QUuid>

#include <algorithm>

namespace quillet {

namespace {

constexpr auto kTag = u"AutoReg";
constexpr int kMonthsAhead = 12;  // this month and the eleven after it

// Part of every derived id. With another namespace the ids would all change, and registrations the
// user deleted would no longer be recognised as taken.
const QUuid kDnsNamespace{QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8")};

// The deactivation marker uses the same "other" for a template without a category, so an unchanged
// template yields equal values in the restore request and its snapshot.
QString categoryOf(const FixedExpense& fixedExpense) { return fixedExpense.categoryId.value_or(QStringLiteral("other")); }

// Hands the id derivation to the repository as a function of year and month. The template id is
// captured by value, so the function stays valid after the caller's string is gone.
MonthlyCloudIdFunction cloudIdsOf(const QString& fixedExpenseId) {
    return [fixedExpenseId](int year, int month) {
        return FixedExpenseAutoRegistrationService::autoRegCloudIdFor(fixedExpenseId, year, month);
    };
}

// Local midnight found through the calendar, so days of 23 or 25 hours around a clock change are
// handled.
qint64 startOfDayMs(const QDate& day) { return day.startOfDay().toMSecsSinceEpoch(); }

}  // namespace

FixedExpenseAutoRegistrationService::FixedExpenseAutoRegistrationService(std::shared_ptr<FixedExpenseRepository> fixedExpenses,
                                                                         std::shared_ptr<ExpenseRepository> expenses,
                                                                         std::shared_ptr<Preferences> preferences)
    : _fixedExpenses(std::move(fixedExpenses)), _expenses(std::move(expenses)), _markers(std::move(preferences)) {}

// Template "abc" in March 2025 gives the name "abc:2025-03", and a version 5 UUID is a hash of
// namespace and name, so the same input gives the same id on each device. Changing the separator
// or the month format changes the ids just as a new namespace would.
QString FixedExpenseAutoRegistrationService::autoRegCloudIdFor(const QString& fixedExpenseId, int year, int month) {
    const QString name = fixedExpenseId + QLatin1Char(':') + expenseMonthKey(year, month);
    return QUuid::createUuidV5(kDnsNamespace, name).toString(QUuid::WithoutBraces);
}

// Copies the template's present values into a new expense without saving it. The link to the
// template and the cloud id must both be set, as registerMonths looks for taken months by that
// pair.
Expense FixedExpenseAutoRegistrationService::registrationFor(const FixedExpense& fixedExpense, int year, int month, const Instant& now) {
    Expense expense;
    expense.store = fixedExpense.name;
    expense.amount = double(fixedExpense.amount);
    expense.categoryId = categoryOf(fixedExpense);
    expense.date = startOfDayMs(fixedExpensePaymentDate(year, month, fixedExpense.paymentDay));
    expense.isFixedExpense = true;
    expense.fixedExpenseId = fixedExpense.id;
    expense.isExcludedFromBudget = fixedExpense.isExcludedFromBudget;
    expense.createdAt = now;
    expense.updatedAt = now;
    expense.cloudId = autoRegCloudIdFor(fixedExpense.id, year, month);
    return expense;
}

QCoro::Task<Result<int>> FixedExpenseAutoRegistrationService::registerMonthlyFixedExpenses() {
    // An owner that lets go meanwhile must not free the service under the run.
    const std::shared_ptr<FixedExpenseAutoRegistrationService> keepAlive = weak_from_this().lock();
    if (_runInFlight && !_runInFlight->isDone()) {
        log::info(kTag, QStringLiteral("진행 중인 refill 재사용"));
        // A copy of the handle is awaited, because the call that started the run may reset the
        // member while this one is suspended.
        const SharedTask<Result<int>> running = *_runInFlight;
        Result<int> shared = co_await running;
        co_return shared;
    }
    const SharedTask<Result<int>> started{run()};
    // Stored before the await, so that a call arriving while the run is suspended finds it and
    // joins.
    _runInFlight = started;
    Result<int> result = co_await started;
    // Once this run is done, another call may already have put a newer run in the member before
    // this one resumes. Only the run started here is cleared, so the newer one can still be
    // shared.
    if (_runInFlight && *_runInFlight == started) _runInFlight.reset();
    co_return result;
}

// The body of one run. A failed read of the active templates ends it at once, before anything is
// registered or swept. An exception is turned into a Failure with its description, so the awaiting
// callers get a result instead of a throw.
QCoro::Task<Result<int>> FixedExpenseAutoRegistrationService::run() {
    QString error;
    try {
        // One instant serves the whole run: it fixes the first month and is the creation and
        // update time of each registration, even if midnight passes meanwhile.
        const Instant now = nowInstant();
        const Result<QList<FixedExpense>> active = _fixedExpenses->getActiveOnly();
        if (active.isFailure()) co_return Failure(active.message());
        const QDate today = now.toDateTime().date();
        // The first day of the month is also the lower bound for reading live expenses, so one
        // dated earlier this month still counts. On 20 March the read starts at 1 March.
        const QDate firstMonth(today.year(), today.month(), 1);

        QList<FixedExpense> templates;
        // Taken by value because a successful restore replaces it with the template as stored
        // afterwards. When the restore fails, the template read at the start is registered as it
        // is.
        for (FixedExpense fixedExpense : active.value()) {
            if (_markers.read(fixedExpense.id)) {
                // Switched off and on again while this device was not looking.
                log::info(kTag, QStringLiteral("self-heal: %1 잔존 OFF 마커 → 복원").arg(fixedExpense.name));
                const Result<FixedExpense> restored = restoreFutureRegistrations(fixedExpense);
                if (restored.isSuccess()) fixedExpense = restored.value();
            }
            templates.append(fixedExpense);
        }
        const int registered = co_await registerMonths(templates, firstMonth, now);
        // Runs after the registrations and catches its own exceptions, so trouble here does not
        // turn a finished registration into a failed run.
        sweepInactive();
        log::info(kTag, QStringLiteral("refill 완료: %1건").arg(registered));
        co_return Success<int>{registered};
    } catch (...) {
        error = describeException(std::current_exception());
    }
    log::warning(kTag, QStringLiteral("refill 실패: ") + error);
    co_return Failure(QStringLiteral("Failed to auto-register fixed expenses: ") + error);
}

// The parameters are taken by value because they must live in the coroutine across its awaits.
// Returns how many expenses were saved, not how many were due.
QCoro::Task<int> FixedExpenseAutoRegistrationService::registerMonths(QList<FixedExpense> templates, QDate firstMonth, Instant now) {
    // A month is due unless it is skipped, holds a live linked expense, or
    // a row linked to the template carries its cloud id (a registration the
    // user deleted is not made again). The live months of every template come
    // in one read; the cloud ids are derived and looked up only for the months
    // left, so a start with nothing due computes none.
    if (templates.isEmpty()) co_return 0;
    QStringList ids;
    for (const FixedExpense& fixedExpense : templates) ids.append(fixedExpense.id);
    const Result<QHash<QString, QSet<qint64>>> live = _expenses->getLiveMonthsForFixed(ids, startOfDayMs(firstMonth));
    // A failed read counts as no live months at all. More candidates are then built, and the cloud
    // id lookup below is left to drop those already registered.
    const QHash<QString, QSet<qint64>> liveMonths = live.isSuccess() ? live.value() : QHash<QString, QSet<qint64>>{};
    QList<Expense> candidates;
    QHash<QString, QString> fixedExpenseIdByCloudId;
    for (const FixedExpense& fixedExpense : templates) {
        const QSet<qint64> linked = liveMonths.value(fixedExpense.id);
        for (int offset = 0; offset < kMonthsAhead; ++offset) {
            // Adding months to a first day rolls over the year: from November 2025, offset 2 is
            // January 2026 and offset 11 is October 2026.
            const QDate month = firstMonth.addMonths(offset);
            const qint64 key = yearMonthNumber(month.year(), month.month());
            if (fixedExpense.skippedMonths.contains(key) || linked.contains(key)) continue;
            candidates.append(registrationFor(fixedExpense, month.year(), month.month(), now));
            // Maps each id to its template, so the lookup can tell a row linked to that template
            // from one that merely carries the id. registrationFor sets the cloud id on each
            // candidate, which makes the dereference valid.
            fixedExpenseIdByCloudId.insert(*candidates.last().cloudId, fixedExpense.id);
        }
    }
    if (candidates.isEmpty()) co_return 0;
    const Result<QSet<QString>> taken = _expenses->getCloudIdsLinkedToFixed(fixedExpenseIdByCloudId);
    QList<Expense> registrations;
    for (Expense& candidate : candidates) {
        if (taken.isSuccess() && taken.value().contains(*candidate.cloudId)) continue;
        // The candidate is moved from here, so its cloud id has to be tested before this line.
        registrations.append(std::move(candidate));
    }
    if (registrations.isEmpty()) co_return 0;
    // One transaction for every template's months; when it fails, each month
    // is saved on its own so that one bad row does not hold back the others.
    const int count = int(registrations.size());
    // Passed without a move, since the fallback below needs the same list if the batch fails.
    const Result<QList<qint64>> batch = co_await _expenses->saveAll(registrations);
    if (batch.isSuccess()) co_return count;
    // Only successful saves are counted: with 12 months due and one failing, the result is 11.
    int registered = 0;
    for (Expense& registration : registrations) {
        const Result<qint64> saved = co_await _expenses->save(std::move(registration));
        // A failed save is tried again by the next run.
        if (saved.isSuccess()) ++registered;
    }
    co_return registered;
}

// Goes over the inactive templates on each run, so registrations that came back after an earlier
// withdrawal are taken away again. A failed read ends the sweep quietly, and the next run repeats
// it.
void FixedExpenseAutoRegistrationService::sweepInactive() {
    try {
        const Result<QList<FixedExpense>> inactive = _fixedExpenses->getInactiveOnly();
        if (inactive.isFailure()) return;
        for (const FixedExpense& fixedExpense : inactive.value()) {
            if (fixedExpense.isActive) continue;
            const Result<int> withdrawn = cancelFutureRegistrations(fixedExpense);
            if (withdrawn.isSuccess() && withdrawn.value() > 0)
                log::info(kTag, QStringLiteral("비활성 sweep: %1 미래 %2건 정리").arg(fixedExpense.name).arg(withdrawn.value()));
        }
    } catch (...) {
        log::warning(kTag, QStringLiteral("비활성 sweep 실패 (무시): ") + describeException(std::current_exception()));
    }
}

Result<int> FixedExpenseAutoRegistrationService::cancelFutureRegistrations(const FixedExpense& fixedExpense) {
    // The first sweep's values stay: later sweeps withdraw again what came back.
    if (!_markers.read(fixedExpense.id))
        _markers.write(fixedExpense.id, FixedExpenseDeactivationMarker::of(fixedExpense, nowInstant()));
    // Tomorrow's midnight leaves today's registration in place: switched off on 10 March, the
    // withdrawal starts at 11 March 00:00.
    const qint64 cutoff = startOfDayMs(Clock::current().today().addDays(1));
    const Result<int> withdrawn = _expenses->softDeleteAutoRegisteredFromDate(fixedExpense.id, cutoff, cloudIdsOf(fixedExpense.id));
    if (withdrawn.isSuccess())
        log::info(kTag, QStringLiteral("토글 OFF 정리: %1 미래 %2건").arg(fixedExpense.name).arg(withdrawn.value()));
    else
        log::warning(kTag, QStringLiteral("토글 OFF 정리 실패: ") + withdrawn.message());
    return withdrawn;
}

// Builds one request from the template's present values and, if there is a marker, its moment and
// snapshot. The repository does the restoring and reports the months that elapsed, which are then
// added to the template's skipped months.
Result<FixedExpense> FixedExpenseAutoRegistrationService::restoreFutureRegistrations(const FixedExpense& fixedExpense) {
    const QDate today = Clock::current().today();
    const std::optional<FixedExpenseDeactivationMarker> marker = _markers.read(fixedExpense.id);

    AutoRegistrationRestoreRequest request;
    request.fixedExpenseId = fixedExpense.id;
    request.cutoffMs = startOfDayMs(today);
    request.monthlyCloudId = cloudIdsOf(fixedExpense.id);
    request.categoryId = categoryOf(fixedExpense);
    request.amount = double(fixedExpense.amount);
    request.isExcludedFromBudget = fixedExpense.isExcludedFromBudget;
    request.paymentDay = fixedExpense.paymentDay;
    request.name = fixedExpense.name;
    // Skipped months are stored as numbers and the request wants text keys: 202503 splits into
    // 2025 and 3 and becomes "2025-03".
    for (const qint64 skipped : fixedExpense.skippedMonths) request.skippedMonthKeys.insert(expenseMonthKey(int(skipped / 100), int(skipped % 100)));
    if (marker) {
        request.deactivatedAt = marker->at;
        request.snapshot = marker->snapshot;
    } else {
        // Without the moment of the switch-off, only the last thirteen months come back.
        request.lowerDateBoundMs = startOfDayMs(QDate(today.year(), today.month(), 1).addMonths(-13));
    }

    const Result<AutoRegistrationRestoreResult> restored = _expenses->restoreAutoRegisteredFromDate(request);
    if (restored.isFailure()) {
        // The marker stays, so the next run tries again.
        log::warning(kTag, QStringLiteral("토글 ON 복원 실패: ") + restored.message());
        return Failure(restored.message());
    }
    const AutoRegistrationRestoreResult& outcome = restored.value();
    log::info(kTag, QStringLiteral("토글 ON 복원: %1 %2건, 경과 회차 %3건 소급 제외")
                        .arg(fixedExpense.name)
                        .arg(outcome.restored)
                        .arg(outcome.elapsedMonthKeys.size()));

    // Months that passed while it was off are skipped, so nothing counts them.
    QStringList elapsed = outcome.elapsedMonthKeys.values();
    // A set has no fixed order. Sorting the year-first keys puts them in calendar order, so the
    // skipped months are added the same way each time.
    std::sort(elapsed.begin(), elapsed.end());
    FixedExpense updated = fixedExpense;
    for (const QString& key : elapsed) {
        // Splits at the last dash: "2025-03" gives 2025 and 03, which toInt reads as 3.
        const qsizetype dash = key.lastIndexOf(QLatin1Char('-'));
        updated = updated.addSkippedMonth(key.left(dash).toInt(), key.mid(dash + 1).toInt());
    }
    // The template is written only if a month was really added. If that write fails, the template
    // as passed in is returned, so the caller does not go on with skipped months that were not
    // stored.
    if (updated.skippedMonths.size() > fixedExpense.skippedMonths.size() && _fixedExpenses->update(updated).isFailure()) {
        log::warning(kTag, QStringLiteral("경과 회차 skip 기록 실패 — 복원은 유지"));
        updated = fixedExpense;
    }
    // Cleared only after a successful restore. While the marker is there, each run restores the
    // template again.
    _markers.clear(fixedExpense.id);
    return Success<FixedExpense>{updated};
}

}  // namespace quillet

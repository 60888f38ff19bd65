/*
 * Manages the fixed-expense templates and carries changes over to the expenses linked to them.
 * Input is checked before a new template reaches the repository, and edits load the stored
 * template, change a copy and write it back. The expense repository is optional: without it only
 * the templates are changed. Failures come back as results, except that trouble with linked
 * expenses does not undo or stop the work on the template.
 */
#include "features/expense/domain/fixed_expense_service.h"

#include "base/log.h"
#include "core/time/instant.h"
#include "features/expense/domain/expense_repository.h"
#include "features/expense/domain/fixed_expense_repository.h"
#include "platform/clock/clock.h"

namespace quillet {

namespace {

const QString kFixedExpenseServiceTag = QStringLiteral("FixedExpenseService");
const QString kNotFound = QStringLiteral("Fixed expense not found");

QString flagText(bool flag) { return flag ? QStringLiteral("true") : QStringLiteral("false"); }
QString outcomeText(bool success) { return success ? QStringLiteral("성공") : QStringLiteral("실패"); }

// Pairs the message returned to the caller with a separate line for the log, so each check in
// addFixedExpense is a single return.
Failure validationFailure(const QString& message, const QString& logLine) {
    log::info(kFixedExpenseServiceTag, logLine);
    return Failure(message);
}

}  // namespace

FixedExpenseService::FixedExpenseService(std::shared_ptr<FixedExpenseRepository> repository,
                                         std::shared_ptr<ExpenseRepository> expenseRepository)
    : _repository(std::move(repository)), _expenseRepository(std::move(expenseRepository)) {}

// The checks run in the order name, amount, payment day, and the first that fails decides the
// message. Nothing is saved unless all three pass.
Result<FixedExpense> FixedExpenseService::addFixedExpense(qint64 amount, std::optional<QString> categoryId,
                                                          qint64 lastRegisteredMonth, const QString& name, int paymentDay) {
    log::info(kFixedExpenseServiceTag, QStringLiteral("addFixedExpense 시작: name=%1, amount=%2, paymentDay=%3, lastRegisteredMonth=%4")
                        .arg(name)
                        .arg(amount)
                        .arg(paymentDay)
                        .arg(lastRegisteredMonth));
    // The trimmed name is both checked and stored, so a name of spaces is refused and " Rent " is
    // saved as "Rent".
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return validationFailure(QStringLiteral("Please enter a fixed expense name"), QStringLiteral("실패: 이름이 비어있음"));
    if (amount < 1) return validationFailure(QStringLiteral("Amount must be greater than 0"), QStringLiteral("실패: 금액이 0 이하"));
    // Days 29 to 31 are accepted although some months are shorter; the date within a given month
    // is worked out at registration.
    if (paymentDay < 1 || paymentDay > 31)
        return validationFailure(QStringLiteral("Payment day must be between 1 and 31"), QStringLiteral("실패: 결제일 범위 초과"));

    const FixedExpense created = FixedExpense::create(amount, std::move(categoryId), lastRegisteredMonth, trimmed, paymentDay);
    log::info(kFixedExpenseServiceTag, QStringLiteral("FixedExpense 생성됨: id=%1, isActive=%2").arg(created.id, flagText(created.isActive)));
    const Result<void> saved = _repository->save(created);
    log::info(kFixedExpenseServiceTag, QStringLiteral("저장 결과: ") + outcomeText(saved.isSuccess()));
    if (saved.isFailure()) {
        log::info(kFixedExpenseServiceTag, QStringLiteral("저장 실패: ") + saved.message());
        // The created template is given back only once it is stored, so a caller never holds an id
        // from here that was not saved.
        return saved.failure();
    }
    return Success<FixedExpense>{created};
}

Result<QList<FixedExpense>> FixedExpenseService::getActiveFixedExpenses() { return _repository->getActiveOnly(); }

Result<std::optional<FixedExpense>> FixedExpenseService::getFixedExpense(const QString& id) { return _repository->getById(id); }

// Sums the templates themselves, not the expenses registered from them, so the total does not
// depend on a registration run. With amounts 500 and 300, the second skipped in that month, the
// result is 500; with no template left it is 0.
Result<qint64> FixedExpenseService::getEffectiveAmountForMonth(int year, int month,
                                                               const std::optional<QSet<QString>>& includedCategoryIds) {
    log::info(kFixedExpenseServiceTag, QStringLiteral("getEffectiveAmountForMonth(%1, %2) 시작").arg(year).arg(month));
    const Result<QList<FixedExpense>> active = _repository->getActiveOnly();
    if (active.isFailure()) {
        log::info(kFixedExpenseServiceTag, QStringLiteral("getActiveOnly 실패: ") + active.message());
        return active.failure();
    }
    log::info(kFixedExpenseServiceTag, QStringLiteral("활성 고정지출 수: %1").arg(active.value().size()));

    // No line per template: the daily limit asks on every refresh.
    const bool filtered = includedCategoryIds && !includedCategoryIds->isEmpty();
    // The same number form as the skipped months: March 2025 is 202503. The cast comes before the
    // multiplication, so it is done in 64 bits.
    const qint64 monthKey = qint64(year) * 100 + month;
    qint64 sum = 0;
    for (const FixedExpense& fixed : active.value()) {
        if (fixed.isExcludedFromBudget) continue;
        // A missing or empty category set means no filter. With a filter, a template without a
        // category is left out, as it can match none of the ids.
        if (filtered && (!fixed.categoryId || !includedCategoryIds->contains(*fixed.categoryId))) continue;
        if (fixed.skippedMonths.contains(monthKey)) continue;
        sum += fixed.amount;
    }
    log::info(kFixedExpenseServiceTag, QStringLiteral("유효 고정지출 총액: %1").arg(sum));
    return Success<qint64>{sum};
}

// The template is written first, and the linked expenses follow only if that succeeded. The result
// is the number of expenses changed, with 0 also standing for no expense repository or a failed
// expense update; the template keeps its new flag in either case.
Result<int> FixedExpenseService::updateBudgetExclusion(const QString& id, bool excluded) {
    const Result<std::optional<FixedExpense>> found = _repository->getById(id);
    // A failed lookup and an unknown id give the same message here, whereas skipMonth passes the
    // lookup's own failure on.
    if (found.isFailure() || !found.value()) return Failure(kNotFound);
    FixedExpense changed = *found.value();
    changed.isExcludedFromBudget = excluded;
    const Result<void> updated = _repository->update(changed);
    if (updated.isFailure()) return Failure(updated.message());
    if (!_expenseRepository) return Success<int>{0};
    return Success<int>{_expenseRepository->updateBudgetExclusionByFixedExpenseId(id, excluded).valueOr(0)};
}

// Handles the linked expenses before removing the template. Those up to the cutoff are kept as
// ordinary expenses and later ones are deleted. A failure in either step is only logged, so the
// returned result speaks for the template's removal alone.
Result<void> FixedExpenseService::deleteFixedExpense(const QString& id) {
    log::info(kFixedExpenseServiceTag, QStringLiteral("deleteFixedExpense 시작: id=") + id);
    if (_expenseRepository) {
        // Tomorrow's local midnight by the calendar, not 24 hours on.
        const QDateTime cutoff = Clock::current().today().addDays(1).startOfDay();
        // Both calls get this one value, so the kept and the deleted part meet at the same moment
        // even if midnight passes between them. Deleting on 10 March puts the cutoff at 11 March
        // 00:00, and an expense dated today is kept.
        const qint64 cutoffMs = cutoff.toMSecsSinceEpoch();
        log::info(kFixedExpenseServiceTag, QStringLiteral("기준 timestamp: %1 (%2)").arg(cutoffMs).arg(Instant::fromDateTime(cutoff).toIso8601()));
        const Result<int> unmarked = _expenseRepository->unmarkFixedExpenseUntilDate(id, cutoffMs);
        if (unmarked.isSuccess()) {
            log::info(kFixedExpenseServiceTag, QStringLiteral("일반 생활비로 전환: %1건").arg(unmarked.value()));
        } else {
            log::info(kFixedExpenseServiceTag, QStringLiteral("전환 실패: ") + unmarked.message());
        }
        const Result<int> deleted = _expenseRepository->deleteByFixedExpenseIdAfterDate(id, cutoffMs);
        if (deleted.isSuccess()) {
            log::info(kFixedExpenseServiceTag, QStringLiteral("미래 지출 삭제: %1건").arg(deleted.value()));
        } else {
            log::info(kFixedExpenseServiceTag, QStringLiteral("삭제 실패: ") + deleted.message());
        }
    } else {
        log::info(kFixedExpenseServiceTag, QStringLiteral("ExpenseRepository 없음, 연관 지출 처리 스킵"));
    }
    const Result<void> removed = _repository->remove(id);
    log::info(kFixedExpenseServiceTag, QStringLiteral("고정지출 삭제 결과: ") + outcomeText(removed.isSuccess()));
    return removed;
}

// Marks one month as not counted for the template: getEffectiveAmountForMonth leaves it out and
// the registration run creates nothing for it. Expenses already registered for that month are not
// touched here.
Result<FixedExpense> FixedExpenseService::skipMonth(const QString& id, int year, int month) {
    const Result<std::optional<FixedExpense>> found = _repository->getById(id);
    if (found.isFailure()) return found.failure();
    if (!found.value()) return Failure(kNotFound);
    // Gives a changed copy; the stored template stays as it was until the update below succeeds.
    const FixedExpense skipped = found.value()->addSkippedMonth(year, month);
    const Result<void> updated = _repository->update(skipped);
    if (updated.isFailure()) return updated.failure();
    return Success<FixedExpense>{skipped};
}

}  // namespace quillet

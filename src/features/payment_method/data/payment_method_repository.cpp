/*
 * Puts validation and error handling around the data source: input is normalised, the call is
 * awaited inside a try block, and an exception becomes a Failure value. Callers therefore check a
 * Result instead of catching. The local helper `caught` builds those failures and decides on crash
 * reporting by whether it is given a tag.
 */
#include "features/payment_method/data/payment_method_repository.h"

#include "core/time/now_instant.h"
#include "services/crash/crash_reporting_service.h"

#include <QUuid>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quillet {

namespace {

// The failure of the exception being handled, reported under `reason` when one is given.
Failure caught(const QString& prefix, const char* reason = nullptr) {
    // Only meaningful while a catch block is active; outside one the pointer would be null and the
    // text without content.
    const std::exception_ptr error = std::current_exception();
    const QString text = describeException(error);
    // The count and the sum pass no tag, so their errors reach the caller but not crash reporting.
    if (reason) CrashReportingService::instance().recordFailure(text, QString::fromLatin1(reason));
    return Failure(prefix + text, error);
}

// No target and a target below 1 both mean "none": 0 and -5 are dropped, 1 is kept.
std::optional<qint64> targetOrNone(const std::optional<qint64>& amount) {
    if (!amount || *amount < 1) return std::nullopt;
    return amount;
}

}  // namespace

// Out-of-range days move to the nearest end: 0 becomes 1 and 45 becomes 31.
int clampPaymentMethodStartDay(int day) { return std::clamp(day, 1, 31); }

QCoro::Task<Result<QList<PaymentMethodEntity>>> PaymentMethodRepository::getActive() {
    try {
        QList<PaymentMethodEntity> methods = co_await _dataSource.getActive();
        co_return Success<QList<PaymentMethodEntity>>{std::move(methods)};
    } catch (...) {
        co_return caught(QStringLiteral("지출수단 조회 실패: "), "PaymentMethodRepository.getActive");
    }
}

QCoro::Task<Result<QList<PaymentMethodEntity>>> PaymentMethodRepository::getAllIncludingDeleted() {
    try {
        QList<PaymentMethodEntity> methods = co_await _dataSource.getAllIncludingDeleted();
        co_return Success<QList<PaymentMethodEntity>>{std::move(methods)};
    } catch (...) {
        co_return caught(QStringLiteral("지출수단 조회 실패: "), "PaymentMethodRepository.getAllIncludingDeleted");
    }
}

QCoro::Task<Result<PaymentMethodEntity>> PaymentMethodRepository::create(QString name, PaymentMethodType type,
                                                                         QStringList aliases,
                                                                         std::optional<qint64> alertAmount,
                                                                         int alertStartDay) {
    const QString trimmed = name.trimmed();
    // Checked before the database is touched, so a name of blanks only costs no read and is not
    // reported as a crash.
    if (trimmed.isEmpty()) co_return Failure(QString::fromUtf8(kBlankNameMessage));
    try {
        // One instant serves both times, and since both are set the data source does not replace
        // them.
        const Instant now = nowInstant();
        // Repeated orders after a delete are fine: creation time breaks the tie.
        const QList<PaymentMethodEntity> active = co_await _dataSource.getActive();
        PaymentMethodEntity method;
        method.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        method.name = trimmed;
        method.type = type;
        method.aliases = aliases;
        method.alertAmount = targetOrNone(alertAmount);
        method.alertStartDay = clampPaymentMethodStartDay(alertStartDay);
        // The number of active methods, not the highest order plus one. With orders 0, 1, 2 the
        // new one gets 3. If the middle one was deleted, 0 and 2 remain and the new one also gets
        // 2; it sorts after the older 2 because its creation time is later.
        method.sortOrder = int(active.size());
        method.createdAt = now;
        method.updatedAt = now;
        // If this or the read above throws, the caller gets the save failure and no entity.
        co_await _dataSource.insert(method);
        co_return Success<PaymentMethodEntity>{std::move(method)};
    } catch (...) {
        co_return caught(QStringLiteral("지출수단 저장 실패: "), "PaymentMethodRepository.create");
    }
}

QCoro::Task<Result<PaymentMethodEntity>> PaymentMethodRepository::update(PaymentMethodEntity method,
                                                                         bool clearAlertAmount) {
    const QString trimmed = method.name.trimmed();
    if (trimmed.isEmpty()) co_return Failure(QString::fromUtf8(kBlankNameMessage));
    try {
        // Changes go to a copy, which is returned on success, so the caller sees the normalised
        // values that were written.
        PaymentMethodEntity stored = method;
        stored.name = trimmed;
        // The flag wins over an amount in the entity. Without it, an amount that is missing or
        // below 1 also clears the stored target, so callers must pass the present amount to keep
        // it.
        stored.alertAmount = clearAlertAmount ? std::nullopt : targetOrNone(method.alertAmount);
        stored.alertStartDay = clampPaymentMethodStartDay(method.alertStartDay);
        // Replaces the entity's old time; the data source fills in only a missing one and would
        // otherwise write the old value again.
        stored.updatedAt = nowInstant();
        const int changed = co_await _dataSource.update(stored);
        // No row with this id. Nothing was thrown, so this failure is returned directly and does
        // not go to crash reporting.
        if (changed == 0) co_return Failure(QStringLiteral("지출수단 수정 실패: 지출수단을 찾을 수 없습니다"));
        co_return Success<PaymentMethodEntity>{std::move(stored)};
    } catch (...) {
        co_return caught(QStringLiteral("지출수단 수정 실패: "), "PaymentMethodRepository.update");
    }
}

QCoro::Task<Result<void>> PaymentMethodRepository::remove(QString id) {
    try {
        // The number of affected rows is not returned, so removing an unknown or already deleted
        // id also counts as success.
        co_await _dataSource.softDelete(id);
        co_return Success<void>{};
    } catch (...) {
        // The tag ends in "delete" although the method is called remove; look for that word in
        // crash reports.
        co_return caught(QStringLiteral("지출수단 삭제 실패: "), "PaymentMethodRepository.delete");
    }
}

QCoro::Task<Result<void>> PaymentMethodRepository::reorder(QStringList ids) {
    try {
        // Ids that are not in the table are passed over without an error, so success does not
        // prove that each id was found.
        co_await _dataSource.reorder(ids);
        co_return Success<void>{};
    } catch (...) {
        co_return caught(QStringLiteral("순서 변경 실패: "), "PaymentMethodRepository.reorder");
    }
}

QCoro::Task<Result<int>> PaymentMethodRepository::countReferencingExpenses(QString id) {
    try {
        const int count = co_await _dataSource.countReferencingExpenses(id);
        co_return Success<int>{count};
    } catch (...) {
        co_return caught(QStringLiteral("지출 건수 조회 실패: "));
    }
}

QCoro::Task<Result<double>> PaymentMethodRepository::sumForMethod(QString id, QDateTime start, QDateTime end) {
    try {
        const double total = co_await _dataSource.sumForMethod(id, start, end);
        co_return Success<double>{total};
    } catch (...) {
        co_return caught(QStringLiteral("수단 합계 조회 실패: "));
    }
}

}  // namespace quillet

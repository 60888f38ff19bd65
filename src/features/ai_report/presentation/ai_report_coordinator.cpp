#include "features/ai_report/presentation/ai_report_coordinator.h"

#include "features/expense/data/expense_repository_impl.h"
#include "features/income/data/income_repository_provider.h"
#include "features/income/domain/income_repository.h"
#include "models/expense.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace quillet {

void AiReportCoordinator::setPhase(Phase phase) {
    _phase = phase;
    Q_EMIT changed();
}

void AiReportCoordinator::clear() {
    _current.reset();
    _reason.reset();
    _failure.clear();
    setPhase(Phase::idle);
}

void AiReportCoordinator::markIneligible(AiReportIneligibleReason reason, const AiReportKey& key) {
    _calls.push_back({QStringLiteral("markIneligible"), key, reason, std::nullopt});
    _current.reset();
    _reason = reason;
    setPhase(Phase::ineligible);
}

QCoro::Task<void> AiReportCoordinator::request(AiReportKey key, AiReportPayload payload, bool forceRegenerate) {
    _calls.push_back({forceRegenerate ? QStringLiteral("regenerate") : QStringLiteral("request"), key, std::nullopt, payload});
    _current = key;
    setPhase(Phase::narrating);
    co_return;
}

QCoro::Task<void> AiReportCoordinator::regenerate(AiReportKey key, AiReportPayload payload) {
    co_await request(std::move(key), std::move(payload), /*forceRegenerate=*/true);
}

void AiReportCoordinator::fail(const QString& message) {
    _current.reset();
    _failure = message;
    setPhase(Phase::failed);
}

const Provider<AiReportCoordinator> aiReportCoordinatorProvider{
    [](Ref&) { return std::make_shared<AiReportCoordinator>(); }, QStringLiteral("aiReportCoordinatorProvider"),
    /*autoDispose=*/true};

const ValueProvider<AiReportPayloadBuilder> aiReportPayloadBuilderProvider{
    [](Ref& ref) -> AiReportPayloadBuilder {
        std::shared_ptr<ExpenseRepository> expenses = ref.read(expenseRepositoryProvider);
        std::shared_ptr<IncomeRepository> incomes = ref.read(incomeRepositoryProvider);
        return [expenses, incomes](AiReportRequest request) -> QCoro::Task<AiReportPayload> {
            // Counts what the report would be built from: the span's expenses
            // (in the filter's categories) and, without a filter, its incomes.
            const Result<QList<Expense>> spent = expenses->getByDateRange(request.cycle.start, request.cycle.end);
            if (spent.isFailure()) throw std::runtime_error(spent.message().toStdString());
            AiReportPayload payload;
            for (const Expense& expense : spent.value()) {
                if (!request.categoryFilter.isEmpty() && !request.categoryFilter.contains(expense.categoryId)) continue;
                ++payload.entryCount;
                payload.spent += qint64(expense.amount);
            }
            if (request.categoryFilter.isEmpty()) {
                const Result<QList<Income>> earned = incomes->search(request.cycle.start, request.cycle.end, {}, {});
                if (earned.isSuccess()) payload.entryCount += int(earned.value().size());
            }
            payload.fingerprint = request.key().text() + QLatin1Char('#') + QString::number(payload.entryCount) +
                                  QLatin1Char('#') + QString::number(payload.spent);
            co_return payload;
        };
    },
    QStringLiteral("aiReportPayloadBuilderProvider")};

}  // namespace quillet

#include "features/ai_report/presentation/ai_report_coordinator.h"

#include "core/currency/currency_provider.h"
#include "features/ai_report/domain/ai_report_payload_loader.h"
#include "core/currency/currency_formatter.h"
#include "features/expense/domain/expense_repository.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/income/data/income_repository_provider.h"
#include "features/income/domain/income_repository.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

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
        // Watched: a change of currency changes the payload's locale and unit.
        std::shared_ptr<const CurrencyFormatter> formatter = ref.watch(currencyFormatterProvider);
        return [expenses, incomes, formatter](AiReportRequest request) -> QCoro::Task<AiReportPayload> {
            co_return co_await buildAiReportPayloadFor(*formatter, *expenses, *incomes, std::move(request));
        };
    },
    QStringLiteral("aiReportPayloadBuilderProvider")};

}  // namespace quillet

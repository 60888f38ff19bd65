/*
 * Takes a report request from cache lookup through the ad to the narrative, and wires that flow to
 * the AI service, the analytics and the providers. request() either joins the run already in
 * flight for the key or starts one; _run starts the narrative, shows the ad meanwhile and then
 * awaits the shared result. A separate task writes a successful narrative to the store. Runs may
 * outlive the coordinator, so they check a QPointer after an await before touching members, and
 * _isStale before changing the state.
 */
#include "features/ai_report/presentation/ai_report_coordinator.h"

#include "base/fire_and_forget.h"
#include "base/json.h"
#include "base/shared_task.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/ai_report/domain/ai_report_payload_loader.h"
#include "features/ai_report/domain/ai_report_surface.h"
#include "features/expense/domain/expense_repository.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/income/data/income_repository_provider.h"
#include "features/income/domain/income_repository.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "services/gemini_service.h"
#include "services/gemini_service_provider.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillet {

struct AiReportCoordinator::InFlight {
    int id = 0;
    SharedTask<Unit> run;
};

namespace {

// Takes both arguments by value so that they live in this coroutine's frame. narrate may be a
// lambda coroutine that reads its captures after a suspension, and those would be gone if the
// coordinator's own copy were destroyed meanwhile.
QCoro::Task<Result<AiReportEntity>> startNarrative(AiReportNarrate narrate, AiReportPayload payload) {
    co_return co_await narrate(std::move(payload));
}

// Caches a narrative once it arrives, even for a run that was superseded, so
// the next request for the key is a cache hit.
QCoro::Task<void> cacheNarrative(SharedTask<Result<AiReportEntity>> narrative, std::shared_ptr<InMemoryAiReportStore> store,
                                 AiReportKey key) {
    try {
        const Result<AiReportEntity> result = co_await narrative;
        if (result.isSuccess()) co_await store->write(std::move(key), result.value());
    } catch (...) {
        // The run itself reports the failure.
    }
}

}  // namespace

AiReportCoordinator::AiReportCoordinator(AdServiceReportAdGate gate, AiReportCoordinatorPorts ports)
    : _gate(gate),
      _narrate(std::move(ports.narrate)),
      _onAdOutcome(std::move(ports.onAdOutcome)),
      _onOutcome(std::move(ports.onOutcome)) {}

QCoro::Task<void> AiReportCoordinator::request(AiReportKey key, AiReportPayload payload, bool forceRegenerate) {
    if (const auto running = _inFlight.constFind(key); running != _inFlight.constEnd()) {
        // Joined: the running call's forceRegenerate holds.
        const SharedTask<Unit> joined = (*running)->run;
        // Makes the joined run current again if another request or clear() had superseded it, so
        // its remaining states are shown.
        _currentKey = key;
        if (std::holds_alternative<AiReportIdle>(_state)) _emit(AiReportAdPending{});
        co_await joined;
        co_return;
    }
    const int id = ++_nextRunId;
    // QCoro tasks start at once, so _runInFlight may already have ended, and looked for its entry
    // in vain, before this statement is complete. Inserting it regardless would leave later
    // requests joined to a finished run.
    auto entry = std::make_shared<InFlight>(InFlight{id, SharedTask<Unit>(_runInFlight(key, std::move(payload), forceRegenerate, id))});
    // A run that ended at once (a cache hit) leaves nothing in flight.
    if (!entry->run.isDone()) _inFlight.insert(key, entry);
    // No member is used after this await, as the coordinator may be gone by then; the local
    // shared_ptr keeps the entry alive.
    co_await entry->run;
}

QCoro::Task<Unit> AiReportCoordinator::_runInFlight(AiReportKey key, AiReportPayload payload, bool forced, int id) {
    const QPointer<AiReportCoordinator> self(this);
    co_await _run(key, std::move(payload), forced);
    if (self) {
        const auto entry = _inFlight.constFind(key);
        // The id check keeps a finished run from erasing an entry that belongs to another run of
        // the key.
        if (entry != _inFlight.constEnd() && (*entry)->id == id) _inFlight.erase(entry);
    }
    co_return Unit{};
}

QCoro::Task<void> AiReportCoordinator::regenerate(AiReportKey key, AiReportPayload payload) {
    co_await request(std::move(key), std::move(payload), /*forceRegenerate=*/true);
}

QCoro::Task<void> AiReportCoordinator::_run(AiReportKey key, AiReportPayload payload, bool forced) {
    const QPointer<AiReportCoordinator> self(this);
    _currentKey = key;
    if (!forced) {
        // A local owner keeps the store alive during the read even if the coordinator is
        // destroyed.
        const std::shared_ptr<InMemoryAiReportStore> store = _store;
        const std::optional<CachedAiReport> cached = co_await store->read(key);
        if (!self) co_return;
        if (cached) {
            // A cached narrative is shown even when the numbers moved on; the AI is not asked.
            if (!_isStale(key)) {
                const bool stale = cached->report.fingerprint != payload.fingerprint;
                _emit(AiReportLoaded{payload, cached->report, stale});
                _report(key, QStringLiteral("cache_hit"), false, std::nullopt, payload.dataThin());
            }
            co_return;
        }
    }

    // Started before the ad so that the two waits overlap: an 8-second reply behind a 5-second ad
    // costs about 8 seconds, not 13. The payload is copied because the states below still need it.
    const SharedTask<Result<AiReportEntity>> narrative(startNarrative(_narrate, payload));
    fireAndForget(cacheNarrative(narrative, _store, key), QStringLiteral("[AiReport]"));
    _emit(AiReportAdPending{});

    const AdOutcome adOutcome = co_await _gate.present();
    if (!self) co_return;
    // Reported before the staleness check, so an ad counts even when its run was superseded. A
    // throwing callback does not stop the report.
    if (_onAdOutcome) {
        try {
            _onAdOutcome(adOutcome);
        } catch (...) {
        }
    }
    if (_isStale(key)) co_return;
    _emit(AiReportNarrating{payload});

    std::optional<Result<AiReportEntity>> result;
    // The narrative may have arrived during the ad, and then this does not wait. An exception
    // becomes a Failure, so it takes the same path below as a failed result.
    try {
        result.emplace(co_await narrative);
    } catch (...) {
        result.emplace(Failure(describeException(std::current_exception()), std::current_exception()));
    }
    // A superseded run ends here without a state or an outcome; cacheNarrative still stores a
    // successful result.
    if (!self || _isStale(key)) co_return;

    if (result->isSuccess()) {
        _emit(AiReportLoaded{payload, result->value(), false});
        _report(key, QStringLiteral("generated"), forced, std::nullopt, payload.dataThin());
        co_return;
    }
    const QString message = result->message();
    const AiReportFailureKind kind = aiReportFailureKindOf(message);
    _emit(AiReportNarrativeFailed{payload, message, isRetryable(kind)});
    _report(key, QStringLiteral("failed"), forced, failureKindName(kind), payload.dataThin());
}

void AiReportCoordinator::markIneligible(AiReportIneligibleReason reason, const AiReportKey& key) {
    // Dropping the current key makes any run in flight stale, so its result cannot replace this
    // state. The caller's key still goes into the outcome report.
    _currentKey.reset();
    _emit(AiReportIneligible{reason});
    _report(key, QStringLiteral("ineligible"), false, reasonName(reason), std::nullopt);
}

void AiReportCoordinator::clear() {
    _currentKey.reset();
    _emit(AiReportIdle{});
}

void AiReportCoordinator::dispose() {
    // From here on _isStale holds for every key and _emit does nothing, so runs still going change
    // no state. No signal is sent for the disposal itself.
    _disposed = true;
    _currentKey.reset();
}

void AiReportCoordinator::_emit(AiReportUiState state) {
    if (_disposed) return;
    // Stored before the signal so that a slot reading state() sees the new value.
    _state = std::move(state);
    Q_EMIT stateChanged();
}

void AiReportCoordinator::_report(const std::optional<AiReportKey>& key, const QString& outcome, bool regenerated,
                                  const std::optional<QString>& detail, std::optional<bool> dataThin) {
    if (!_onOutcome) return;
    try {
        _onOutcome(outcome, key, regenerated, detail, dataThin);
    } catch (...) {
        // Analytics never reach the report.
    }
}

QString aiReportLocaleOf(const CurrencyFormatter& formatter) {
    if (dynamic_cast<const UsdConfig*>(&formatter.config())) return QStringLiteral("en");
    if (dynamic_cast<const JpyConfig*>(&formatter.config())) return QStringLiteral("ja");
    return QStringLiteral("ko");
}

AiReportCoordinatorPorts aiReportCoordinatorPorts(std::shared_ptr<GeminiService> gemini,
                                                  std::shared_ptr<const CurrencyFormatter> formatter) {
    AiReportCoordinatorPorts ports;
    ports.narrate = [gemini, formatter](AiReportPayload payload) -> QCoro::Task<Result<AiReportEntity>> {
        const Result<Json> reply = co_await gemini->requestAiReport(QString::fromUtf8(payload.json));
        // Passed on as a failure, whose message text _run later searches for the failure kind.
        if (reply.isFailure()) co_return reply.failure();
        const Json document = parseJson(payload.json);
        const AiReportRejected rejected = [](AiReportRejectReason reason, const QString& detail) {
            AnalyticsService::instance().logAiReportSentenceRejected(rejectReasonName(reason), detail);
        };
        co_return parseAiReport(payload.fingerprint, *formatter, aiReportLocaleOf(*formatter), rejected, document,
                                reply.value());
    };
    ports.onAdOutcome = [](AdOutcome outcome) { AnalyticsService::instance().logAdGateOutcome(adOutcomeName(outcome)); };
    ports.onOutcome = [](const QString& outcome, const std::optional<AiReportKey>& key, bool regenerated,
                         const std::optional<QString>& detail, std::optional<bool> dataThin) {
        AnalyticsService::instance().logAiReportOutcome(
            aiReportSurfaceOf(key ? std::optional<QString>(key->scope) : std::nullopt),
            key ? std::optional<QString>(key->kind) : std::nullopt, outcome, regenerated, detail, dataThin);
    };
    return ports;
}

const Provider<AiReportCoordinator> aiReportCoordinatorProvider{
    [](Ref& ref) {
        std::shared_ptr<GeminiService> gemini = ref.watch(geminiServiceProvider);
        std::shared_ptr<const CurrencyFormatter> formatter = ref.watch(currencyFormatterProvider);
        auto coordinator =
            std::make_shared<AiReportCoordinator>(AdServiceReportAdGate{}, aiReportCoordinatorPorts(gemini, formatter));
        // The dispose hook holds a weak pointer so that it does not keep the coordinator alive
        // itself.
        const std::weak_ptr<AiReportCoordinator> weak = coordinator;
        ref.onDispose([weak] {
            if (const auto held = weak.lock()) held->dispose();
        });
        return coordinator;
    },
    QStringLiteral("aiReportCoordinatorProvider"), /*autoDispose=*/true};

const ValueProvider<AiReportPayloadBuilder> aiReportPayloadBuilderProvider{
    [](Ref& ref) -> AiReportPayloadBuilder {
        std::shared_ptr<ExpenseRepository> expenses = ref.read(expenseRepositoryProvider);
        std::shared_ptr<IncomeRepository> incomes = ref.read(incomeRepositoryProvider);
        // Watched: a change of currency changes the payload's locale and unit.
        std::shared_ptr<const CurrencyFormatter> formatter = ref.watch(currencyFormatterProvider);
        // As a coroutine lambda this reads its captures from the closure, so a caller has to keep
        // the builder alive until the task has ended.
        return [expenses, incomes, formatter](AiReportRequest request) -> QCoro::Task<AiReportPayload> {
            co_return co_await buildAiReportPayloadFor(*formatter, *expenses, *incomes, std::move(request));
        };
    },
    QStringLiteral("aiReportPayloadBuilderProvider")};

}  // namespace quillet

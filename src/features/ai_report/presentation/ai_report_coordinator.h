#pragma once

#include "base/result.h"
#include "features/ai_report/domain/ad_service_report_ad_gate.h"
#include "features/ai_report/domain/ai_report_narrative.h"
#include "features/ai_report/domain/ai_report_payload.h"
#include "features/ai_report/domain/ai_report_request.h"
#include "features/ai_report/domain/in_memory_ai_report_store.h"
#include "features/ai_report/presentation/ai_report_ui_state.h"
#include "platform/state/provider.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CurrencyFormatter;
class GeminiService;

using AiReportNarrate = std::function<QCoro::Task<Result<AiReportEntity>>(AiReportPayload payload)>;
using AiReportAdOutcomeCallback = std::function<void(AdOutcome outcome)>;
// (outcome, key, regenerated, detail, dataThin); no key for an outcome outside a run.
using AiReportOutcomeCallback =
    std::function<void(const QString& outcome, const std::optional<AiReportKey>& key, bool regenerated,
                       const std::optional<QString>& detail, std::optional<bool> dataThin)>;

// What the coordinator is built with.
struct AiReportCoordinatorPorts {
    AiReportNarrate narrate;
    AiReportAdOutcomeCallback onAdOutcome;
    AiReportOutcomeCallback onOutcome;
};

// Turns a request for the report of one cycle into UI states: one cached
// narrative per key, one run per key in flight (a second request joins it),
// the ad gate overlapping the AI request, and every outcome reported. Only
// the run of the current key changes the state. Runs keep going after the
// coordinator is released; they then change nothing.
class AiReportCoordinator : public QObject {
    Q_OBJECT
public:
    AiReportCoordinator(AdServiceReportAdGate gate, AiReportCoordinatorPorts ports);

    const AiReportUiState& state() const { return _state; }
    bool isDisposed() const { return _disposed; }

    // Completes when the run it started or joined has ended.
    QCoro::Task<void> request(AiReportKey key, AiReportPayload payload, bool forceRegenerate = false);
    QCoro::Task<void> regenerate(AiReportKey key, AiReportPayload payload);
    void markIneligible(AiReportIneligibleReason reason, const AiReportKey& key);
    void clear();
    void dispose();

Q_SIGNALS:
    void stateChanged();

private:
    struct InFlight;  // the run's id and its shared pending result

    QCoro::Task<Unit> _runInFlight(AiReportKey key, AiReportPayload payload, bool forced, int id);
    QCoro::Task<void> _run(AiReportKey key, AiReportPayload payload, bool forced);
    bool _isStale(const AiReportKey& key) const { return _disposed || _currentKey != key; }
    void _emit(AiReportUiState state);
    void _report(const std::optional<AiReportKey>& key, const QString& outcome, bool regenerated,
                 const std::optional<QString>& detail, std::optional<bool> dataThin);

    AdServiceReportAdGate _gate;
    AiReportNarrate _narrate;
    std::shared_ptr<InMemoryAiReportStore> _store = std::make_shared<InMemoryAiReportStore>();
    AiReportAdOutcomeCallback _onAdOutcome;
    AiReportOutcomeCallback _onOutcome;
    AiReportUiState _state = AiReportIdle{};
    std::optional<AiReportKey> _currentKey;
    QHash<AiReportKey, std::shared_ptr<InFlight>> _inFlight;
    int _nextRunId = 0;
    bool _disposed = false;
};

// The report language of a currency: "en" for dollars, "ja" for yen, else "ko".
QString aiReportLocaleOf(const CurrencyFormatter& formatter);

// The narrative call over the AI service (the payload's JSON text out, the
// reply parsed with the payload's fingerprint) and the three analytics
// callbacks, as the provider wires them.
AiReportCoordinatorPorts aiReportCoordinatorPorts(std::shared_ptr<GeminiService> gemini,
                                                  std::shared_ptr<const CurrencyFormatter> formatter);

// Released when nobody watches it; a change of the AI client or the
// currency gives a new, empty coordinator.
extern const Provider<AiReportCoordinator> aiReportCoordinatorProvider;

// Builds the payload of a request with the personal expense and income
// repositories; raises AiReportStateError when the span's expenses cannot be
// read.
using AiReportPayloadBuilder = std::function<QCoro::Task<AiReportPayload>(AiReportRequest request)>;
extern const ValueProvider<AiReportPayloadBuilder> aiReportPayloadBuilderProvider;

}  // namespace quillet

#pragma once

#include "features/ai_report/domain/ai_report_payload.h"
#include "features/ai_report/domain/ai_report_request.h"
#include "platform/state/provider.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CurrencyFormatter;

// Drives the AI report sheet. Until the AI spending report is built this
// keeps the state the sheet shows and records every request; the narrative
// itself is not asked for.
class AiReportCoordinator : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, adPending, narrating, loaded, failed, ineligible };

    struct Call {
        QString name;  // "request", "regenerate", "markIneligible"
        AiReportKey key;
        std::optional<AiReportIneligibleReason> reason;
        std::optional<AiReportPayload> payload;
    };

    Phase phase() const { return _phase; }
    std::optional<AiReportIneligibleReason> ineligibleReason() const { return _reason; }
    const QString& failureText() const { return _failure; }
    const std::vector<Call>& calls() const { return _calls; }

    void clear();
    void markIneligible(AiReportIneligibleReason reason, const AiReportKey& key);
    QCoro::Task<void> request(AiReportKey key, AiReportPayload payload, bool forceRegenerate = false);
    QCoro::Task<void> regenerate(AiReportKey key, AiReportPayload payload);
    // The request could not be put together: the sheet shows its failure view.
    void fail(const QString& message);

Q_SIGNALS:
    void changed();

private:
    void setPhase(Phase phase);

    Phase _phase = Phase::idle;
    std::optional<AiReportIneligibleReason> _reason;
    QString _failure;
    std::optional<AiReportKey> _current;
    std::vector<Call> _calls;
};

extern const Provider<AiReportCoordinator> aiReportCoordinatorProvider;

// Builds the payload of a request with the personal expense and income
// repositories; raises AiReportStateError when the span's expenses cannot be
// read.
using AiReportPayloadBuilder = std::function<QCoro::Task<AiReportPayload>(AiReportRequest request)>;
extern const ValueProvider<AiReportPayloadBuilder> aiReportPayloadBuilderProvider;

}  // namespace quillet

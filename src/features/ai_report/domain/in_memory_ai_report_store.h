#pragma once

#include "features/ai_report/domain/ai_report_entity.h"
#include "features/ai_report/domain/ai_report_key.h"

#include <QHash>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

struct CachedAiReport {
    AiReportEntity report;
};

// The narratives of one coordinator by report key; lost with it.
class InMemoryAiReportStore {
public:
    QCoro::Task<std::optional<CachedAiReport>> read(AiReportKey key) const;
    QCoro::Task<void> write(AiReportKey key, AiReportEntity report);

private:
    QHash<AiReportKey, CachedAiReport> _entries;
};

}  // namespace quillet

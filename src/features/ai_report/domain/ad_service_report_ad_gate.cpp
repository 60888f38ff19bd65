/*
 * Names the outcome of the ad gate and answers each request with the one outcome there is, without
 * awaiting anything.
 */
#include "features/ai_report/domain/ad_service_report_ad_gate.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QString adOutcomeName(AdOutcome outcome) {
    switch (outcome) {
    case AdOutcome::skippedUnsupportedPlatform:
        break;
    }
    return QStringLiteral("skippedUnsupportedPlatform");
}

QCoro::Task<AdOutcome> AdServiceReportAdGate::present() const { co_return AdOutcome::skippedUnsupportedPlatform; }

}  // namespace quillet

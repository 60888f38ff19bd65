#pragma once

#include "features/ai_report/domain/ai_report_payload.h"
#include "features/ai_report/presentation/ai_report_card_figures.h"

class QWidget;

namespace quillet {

class CurrencyFormatter;

// The cards of what the cycle holds: the budget gauge, the ledger's three
// totals when there is no budget, and what is already scheduled.
class AiReportBudgetCards {
public:
    static QWidget* gauge(const AiReportCardFigures::Gauge& gauge, AiReportVerdict verdict,
                          const CurrencyFormatter& formatter, QWidget* parent);
    static QWidget* ledgerOnly(const AiReportCardFigures::Ledger& ledger, const CurrencyFormatter& formatter,
                               QWidget* parent);
    static QWidget* upcoming(const AiReportCardFigures::Upcoming& upcoming, const CurrencyFormatter& formatter,
                             QWidget* parent);
};

// The colour of a verdict: good green, caution amber, over red.
QColor aiReportVerdictColour(AiReportVerdict verdict);

}  // namespace quillet

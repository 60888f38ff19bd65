#pragma once

#include "features/ai_report/presentation/ai_report_card_figures.h"

class QWidget;

namespace quillet {

class CurrencyFormatter;

// The cards that look at the period as a whole: against the previous
// period, its highlights when there is none, the trend, the category that
// grew most and what changed per category.
class AiReportPeriodCards {
public:
    static QWidget* comparison(const AiReportCardFigures::Comparison& comparison, const CurrencyFormatter& formatter,
                               QWidget* parent);
    static QWidget* highlights(const AiReportCardFigures::Highlights& highlights, const CurrencyFormatter& formatter,
                               QWidget* parent);
    static QWidget* trend(const AiReportCardFigures& figures, const CurrencyFormatter& formatter, QWidget* parent);
    static QWidget* driver(const AiReportCardFigures::Driver& driver, const CurrencyFormatter& formatter, QWidget* parent);
    // None when no category changed.
    static QWidget* categoryDeltas(const QList<AiReportCardFigures::CategoryDelta>& deltas,
                                   const CurrencyFormatter& formatter, QWidget* parent);
};

}  // namespace quillet

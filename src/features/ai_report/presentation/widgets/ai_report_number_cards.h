#pragma once

#include "features/ai_report/domain/ai_report_payload.h"
#include "features/ai_report/presentation/ai_report_card_figures.h"

#include <QWidget>

namespace quillet {

class CurrencyFormatter;

// The payload's numbers as a stack of cards, top to bottom: the budget gauge
// (or the ledger's totals without a budget), what is scheduled, the previous
// period (or this period's highlights), the trend, the category that grew
// most and what changed per category. Shown with or without a narrative.
class AiReportNumberCards : public QWidget {
    Q_OBJECT
public:
    AiReportNumberCards(const QByteArray& json, AiReportVerdict verdict, const CurrencyFormatter& formatter,
                        QWidget* parent = nullptr);

    const AiReportCardFigures& figures() const { return _figures; }
    // The object names of the cards, in order.
    QStringList cardNames() const;

private:
    AiReportCardFigures _figures;
    QList<QWidget*> _cards;
};

}  // namespace quillet

#pragma once

#include "features/ai_report/domain/ai_report_payload.h"
#include "features/ai_report/presentation/ai_report_card_figures.h"

#include <QColor>
#include <QWidget>

#include <optional>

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

    // A text on the cards by its name: a label's or a painted text's object
    // name, or the name of a part of a painted row. None when nothing shows it.
    struct ShownText {
        QString text;
        QColor colour;
    };
    std::optional<ShownText> shownText(const QString& name) const;

private:
    AiReportCardFigures _figures;
    QList<QWidget*> _cards;
};

}  // namespace quillet

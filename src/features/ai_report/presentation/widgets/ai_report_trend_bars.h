#pragma once

#include "features/ai_report/presentation/ai_report_card_figures.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

namespace quillet {

class CurrencyFormatter;

// The bars of the spending trend: one column per bucket, a filled bar for
// the period and, where the bucket has one, an outlined bar for the previous
// period beside it. Up to six buckets each column shows its amount above the
// bars (116 high); more are drawn dense (96 high, no amounts, tighter).
class AiReportTrendBars : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarWidth = 12;

    struct Column {
        QString label;  // empty where the label is skipped
        qint64 amount = 0;
        std::optional<qint64> previousAmount;
        double height = 0;
        std::optional<double> previousHeight;
    };

    AiReportTrendBars(const AiReportCardFigures& figures, const CurrencyFormatter& formatter, QWidget* parent = nullptr);

    bool isDense() const { return _dense; }
    const QList<Column>& columns() const { return _columns; }
    QStringList drawnLabels() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Column> _columns;
    QStringList _amountTexts;
    bool _dense = false;
    QColor _fill;
    QColor _outline;
    QColor _text;
};

}  // namespace quillet

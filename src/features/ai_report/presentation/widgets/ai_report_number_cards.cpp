/*
 * Reads the report's JSON into figures once, in the constructor, and builds a column of cards from
 * whichever figures are present. The cards are kept in the order they were added, which is what
 * cardNames returns. shownText finds a displayed text by name afterwards, whether it is a widget
 * of its own or a part painted by a row or table.
 */
#include "features/ai_report/presentation/widgets/ai_report_number_cards.h"

#include "features/ai_report/presentation/widgets/ai_report_budget_cards.h"
#include "features/ai_report/presentation/widgets/ai_report_painted_row.h"
#include "features/ai_report/presentation/widgets/ai_report_painted_table.h"
#include "features/ai_report/presentation/widgets/ai_report_painted_text.h"
#include "features/ai_report/presentation/widgets/ai_report_period_cards.h"

#include <QLabel>

#include <QVBoxLayout>

namespace quillet {

AiReportNumberCards::AiReportNumberCards(const QByteArray& json, AiReportVerdict verdict,
                                         const CurrencyFormatter& formatter, QWidget* parent)
    : QWidget(parent), _figures(AiReportCardFigures::read(json)) {
    setObjectName(QStringLiteral("ai_report_number_cards"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QWidget* host = this;
    // Adds to the layout and the list together, so both keep the same order. A null card is
    // skipped, as cardNames dereferences each entry.
    const auto add = [&](QWidget* card) {
        if (!card) return;
        column->addWidget(card);
        _cards.append(card);
    };
    add(_figures.budget ? AiReportBudgetCards::gauge(*_figures.budget, verdict, formatter, host)
                        : AiReportBudgetCards::ledgerOnly(_figures.ledger, formatter, host));
    if (_figures.upcoming) add(AiReportBudgetCards::upcoming(*_figures.upcoming, formatter, host));
    add(_figures.comparison ? AiReportPeriodCards::comparison(*_figures.comparison, formatter, host)
                            : AiReportPeriodCards::highlights(_figures.highlights, formatter, host));
    // One point makes no trend, so the card needs at least two.
    if (_figures.trend.size() > 1) add(AiReportPeriodCards::trend(_figures, formatter, host));
    if (_figures.driver) add(AiReportPeriodCards::driver(*_figures.driver, formatter, host));
    // Tied to the comparison, not to the deltas being non-empty: when highlights replace the
    // comparison card, this one is left out too.
    if (_figures.comparison) add(AiReportPeriodCards::categoryDeltas(_figures.deltas, formatter, host));
}

QStringList AiReportNumberCards::cardNames() const {
    QStringList names;
    for (const QWidget* card : _cards) names.append(card->objectName());
    return names;
}

// Searches painted texts, labels, painted rows and painted tables in that order and returns the
// first match. Rows and tables hold their texts as data, not as child widgets, so findChild cannot
// reach those names.
std::optional<AiReportNumberCards::ShownText> AiReportNumberCards::shownText(const QString& name) const {
    if (const auto* text = findChild<AiReportPaintedText*>(name)) return ShownText{text->text(), text->colour()};
    // A label's colour comes from its "textColour" property; without one the returned colour is
    // invalid.
    if (const auto* label = findChild<QLabel*>(name)) return ShownText{label->text(), label->property("textColour").value<QColor>()};
    const auto named = [&](const QList<AiReportPaintedRow::Text>& texts) -> std::optional<ShownText> {
        for (const AiReportPaintedRow::Text& text : texts)
            if (!text.name.isEmpty() && text.name == name) return ShownText{text.text, text.colour};
        return std::nullopt;
    };
    for (const AiReportPaintedRow* row : findChildren<AiReportPaintedRow*>())
        if (const auto shown = named(row->texts())) return shown;
    for (const AiReportPaintedTable* table : findChildren<AiReportPaintedTable*>())
        for (const QList<AiReportPaintedRow::Text>& row : table->rows())
            if (const auto shown = named(row)) return shown;
    return std::nullopt;
}

}  // namespace quillet

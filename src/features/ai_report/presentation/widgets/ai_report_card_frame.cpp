#include "features/ai_report/presentation/widgets/ai_report_card_frame.h"

#include "features/ai_report/presentation/widgets/ai_report_painted_row.h"
#include "features/ai_report/presentation/widgets/ai_report_painted_text.h"
#include "theme/app_colors.h"

#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace quillet {

namespace {

// The card's rounded box, painted: a style sheet of its own would also make
// every text inside be matched against it when polished.
class AiReportCardBox : public QFrame {
public:
    AiReportCardBox(const BoxDecoration& decoration, QWidget* parent) : QFrame(parent), _decoration(decoration) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        _decoration.paint(painter, rect());
    }

private:
    BoxDecoration _decoration;
};

}  // namespace

QFrame* AiReportCardFrame::card(const QString& objectName, QWidget* parent) {
    const AppColors& colours = AppColors::of(parent);
    auto* frame = new AiReportCardBox(BoxDecoration{colours.surface, 16, colours.border}, parent);
    frame->setObjectName(objectName);
    frame->setContentsMargins(1, 1, 1, 1);  // inside the outline, as a styled border keeps its content
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    return frame;
}

QVBoxLayout* AiReportCardFrame::column(QFrame* card) { return static_cast<QVBoxLayout*>(card->layout()); }

// One font object per base, size and weight, shared by every text that uses
// it: a font object met for the first time looks its engine up in the font
// database, and the cards make dozens of texts in a handful of fonts. Kept
// for the process (never destroyed after the application's font cache).
QFont AiReportCardFrame::font(const QWidget* parent, int pixelSize, QFont::Weight weight) {
    struct Made {
        QFont base;
        int pixelSize;
        QFont::Weight weight;
        QFont font;
    };
    static auto* made = new QList<Made>;
    const QFont base = parent->font();
    for (const Made& known : *made)
        if (known.pixelSize == pixelSize && known.weight == weight && known.base.resolveMask() == base.resolveMask() &&
            known.base == base)
            return known.font;
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    if (made->size() >= 32) made->removeFirst();  // a theme or language change brings a new base
    made->append(Made{base, pixelSize, weight, font});
    return font;
}

AiReportPaintedText* AiReportCardFrame::text(const QString& content, int pixelSize, QFont::Weight weight,
                                             const QColor& colour, QWidget* parent) {
    auto* text = new AiReportPaintedText(content, colour, parent);
    text->setFont(font(parent, pixelSize, weight));
    return text;
}

AiReportPaintedText* AiReportCardFrame::title(const QString& content, QWidget* parent) {
    AiReportPaintedText* text = AiReportCardFrame::text(content, 15, QFont::Bold, AppColors::of(parent).textPrimary, parent);
    text->setObjectName(QStringLiteral("ai_report_card_title"));
    return text;
}

AiReportPaintedText* AiReportCardFrame::mutedLine(const QString& content, QWidget* parent) {
    AiReportPaintedText* text = AiReportCardFrame::text(content, 12, QFont::Normal, AppColors::of(parent).textSecondary, parent);
    text->setWordWrap(true);
    return text;
}

QFrame* AiReportCardFrame::divider(QWidget* parent) {
    QFrame* line = box(BoxDecoration{AppColors::of(parent).divider}, parent);
    line->setFixedHeight(1);
    return line;
}

QFrame* AiReportCardFrame::box(const BoxDecoration& decoration, QWidget* parent) {
    return new AiReportCardBox(decoration, parent);
}

AiReportPaintedRow* AiReportCardFrame::row(const Row& row, QWidget* parent) {
    const AppColors& colours = AppColors::of(parent);
    QList<AiReportPaintedRow::Text> texts{{row.label, font(parent, 13, row.bold ? QFont::Bold : QFont::Normal),
                                           row.bold ? colours.textPrimary : colours.textSecondary,
                                           row.objectName + QStringLiteral("_label")}};
    if (!row.note.isEmpty())
        texts.append({row.note, font(parent, 11, QFont::Normal), colours.textHint, row.objectName + QStringLiteral("_note")});
    const int stretchAt = int(texts.size());
    texts.append({row.value, font(parent, 14, row.bold ? QFont::Bold : QFont::DemiBold),
                  row.valueColour.value_or(colours.textPrimary), row.objectName + QStringLiteral("_value")});
    auto* line = new AiReportPaintedRow(std::move(texts), stretchAt, 6, parent);
    line->setObjectName(row.objectName);
    return line;
}

}  // namespace quillet

#include "features/ai_report/presentation/widgets/ai_report_card_frame.h"

#include "theme/app_colors.h"
#include "widgets/box_decoration.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

QFrame* AiReportCardFrame::card(const QString& objectName, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    const AppColors& colours = AppColors::of(parent);
    frame->setStyleSheet(
        QStringLiteral("#%1 { %2 }").arg(objectName, BoxDecoration{colours.surface, 16, colours.border}.styleSheet()));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    return frame;
}

QVBoxLayout* AiReportCardFrame::column(QFrame* card) { return static_cast<QVBoxLayout*>(card->layout()); }

QLabel* AiReportCardFrame::text(const QString& content, int pixelSize, QFont::Weight weight, const QColor& colour,
                                QWidget* parent) {
    auto* label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    // The application's style sheet already writes labels in the primary
    // text colour; a sheet of its own costs each label a parse and a polish.
    if (colour != AppColors::of(parent).textPrimary)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(colour)));
    label->setProperty("textColour", colour);
    return label;
}

QLabel* AiReportCardFrame::title(const QString& content, QWidget* parent) {
    QLabel* label = text(content, 15, QFont::Bold, AppColors::of(parent).textPrimary, parent);
    label->setObjectName(QStringLiteral("ai_report_card_title"));
    return label;
}

QLabel* AiReportCardFrame::mutedLine(const QString& content, QWidget* parent) {
    QLabel* label = text(content, 12, QFont::Normal, AppColors::of(parent).textSecondary, parent);
    label->setWordWrap(true);
    return label;
}

QFrame* AiReportCardFrame::divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColour(AppColors::of(parent).divider)));
    return line;
}

QWidget* AiReportCardFrame::row(const Row& row, QWidget* parent) {
    const AppColors& colours = AppColors::of(parent);
    auto* line = new QWidget(parent);
    line->setObjectName(row.objectName);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QFont::Weight weight = row.bold ? QFont::Bold : QFont::Normal;
    QLabel* label = text(row.label, 13, weight, row.bold ? colours.textPrimary : colours.textSecondary, line);
    label->setObjectName(row.objectName + QStringLiteral("_label"));
    layout->addWidget(label);
    if (!row.note.isEmpty()) {
        QLabel* note = text(row.note, 11, QFont::Normal, colours.textHint, line);
        note->setObjectName(row.objectName + QStringLiteral("_note"));
        layout->addWidget(note);
    }
    layout->addStretch(1);
    QLabel* value = text(row.value, 14, row.bold ? QFont::Bold : QFont::DemiBold,
                         row.valueColour.value_or(colours.textPrimary), line);
    value->setObjectName(row.objectName + QStringLiteral("_value"));
    layout->addWidget(value);
    return line;
}

}  // namespace quillet

/*
 * Fills a button with one or two centred lines, chosen once at construction by whether a target
 * ledger name is given. Widget and labels let mouse events through, so a click lands on the button
 * beneath them. The accessible name sits on the widget as a whole.
 */
#include "features/expense/presentation/widgets/expense_save_button_label.h"

#include "l10n/app_language.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

namespace {

QLabel* line(const QString& text, int size, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = label->font();
    font.setPixelSize(size);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

}  // namespace

ExpenseSaveButtonLabel::ExpenseSaveButtonLabel(const QString& label, std::optional<QString> targetLedgerName, int fontSize,
                                               std::optional<QFont::Weight> weight, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("expenseSaveButtonLabel"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QFont::Weight mainWeight = weight.value_or(QFont::Normal);
    if (!targetLedgerName) {
        QLabel* text = line(label, fontSize, mainWeight, this);
        text->setObjectName(QStringLiteral("saveLabel"));
        layout->addWidget(text);
        setAccessibleName(label);
        return;
    }
    QLabel* move = line(tr3(QStringLiteral("이동"), QStringLiteral("移動"), QStringLiteral("Move")), fontSize, mainWeight, this);
    move->setObjectName(QStringLiteral("moveLabel"));
    // Three pixels smaller than the line above: a fontSize of 16 gives 13. Pixel sizes must be
    // positive, so fontSize has to be above 3 here.
    QLabel* name = line(*targetLedgerName, fontSize - 3, QFont::Medium, this);
    name->setObjectName(QStringLiteral("targetLedgerLabel"));
    QPalette palette = name->palette();
    QColor ink = palette.color(QPalette::WindowText);
    // Takes the label's own text colour and changes just its alpha, so the hue stays that of the
    // line above.
    ink.setAlphaF(0.85);
    palette.setColor(QPalette::WindowText, ink);
    name->setPalette(palette);
    name->setWordWrap(false);
    name->setMinimumWidth(0);
    // Ignored drops the text's width from the layout's reckoning, so a long ledger name cannot
    // widen the button.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The two lines are read as one phrase.
    move->setAccessibleName(QString());
    name->setAccessibleName(QString());
    setAccessibleName(tr3(*targetLedgerName + QStringLiteral("(으)로 이동"), *targetLedgerName + QStringLiteral("へ移動"),
                          QStringLiteral("Move to ") + *targetLedgerName));
    layout->addWidget(move);
    layout->addWidget(name);
}

}  // namespace quillet

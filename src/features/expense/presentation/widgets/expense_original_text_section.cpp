/*
 * Builds a card from a header button and a body label and folds it by hiding the label. A click
 * runs toggle(), which goes through setExpanded, so flag and visibility change together. The text
 * is set once, at construction.
 */
#include "features/expense/presentation/widgets/expense_original_text_section.h"

#include "features/expense_image/presentation/widgets/expense_image_texts.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillet {

ExpenseOriginalTextSection::ExpenseOriginalTextSection(const QString& text, QWidget* parent)
    : QFrame(parent), _header(new QToolButton(this)), _body(new QLabel(this)) {
    setObjectName(QStringLiteral("expenseOriginalTextSection"));
    setAttribute(Qt::WA_StyledBackground);
    const AppColors& colours = AppColors::of(this);
    // Selected by object name: QLabel is a QFrame too, so a rule for the type would put the border
    // around the body as well.
    setStyleSheet(QStringLiteral("#expenseOriginalTextSection { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(colours.surface.name(), colours.border.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 10);
    layout->setSpacing(6);
    _header->setObjectName(QStringLiteral("expenseOriginalTextHeader"));
    _header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _header->setIcon(IconFont::icon(QStringLiteral("notes"), colours.textSecondary, 20));
    _header->setText(expense_image_texts::originalTextTitle().current());
    _header->setAutoRaise(true);
    _header->setCursor(Qt::PointingHandCursor);
    _header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _header->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 14px; font-weight: 600; text-align: left; }"));
    layout->addWidget(_header);
    _body->setObjectName(QStringLiteral("expenseOriginalTextBody"));
    // Left to itself, QLabel guesses the format and could render a text with tags in it as rich
    // text.
    _body->setTextFormat(Qt::PlainText);
    _body->setText(text);
    _body->setWordWrap(true);
    _body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _body->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(colours.textPrimary.name()));
    layout->addWidget(_body);
    connect(_header, &QToolButton::clicked, this, [this] { toggle(); });
    // Hides the body before the card is first shown; otherwise the label would appear together
    // with its parent although _expanded is false.
    setExpanded(false);
}

void ExpenseOriginalTextSection::setExpanded(bool expanded) {
    _expanded = expanded;
    _body->setVisible(expanded);
}

}  // namespace quillet

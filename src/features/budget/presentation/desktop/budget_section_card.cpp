/*
 * Lays out a titled card in two nested columns: the outer one holds the margins and the title, the
 * inner one is what content() hands out for the form's own fields.
 */
#include "features/budget/presentation/desktop/budget_section_card.h"

#include "theme/app_colors.h"
#include "widgets/plain_label.h"

#include <QVBoxLayout>

namespace quillet {

BudgetSectionCard::BudgetSectionCard(const QString& title, const QString& objectName, QWidget* parent) : QFrame(parent) {
    setObjectName(objectName);
    const AppColors& colours = AppColors::of(parent);
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                      .arg(objectName, colours.isDark ? QStringLiteral("#2A2A2A") : QStringLiteral("#F8FAFC"),
                           cssColour(colours.border)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(plainLabel(title, objectName + QStringLiteral("_title"), this, 16, QFont::Bold));
    // Created without a parent because addLayout below takes ownership; widgets added to it later
    // become children of the card.
    _content = new QVBoxLayout;
    _content->setSpacing(10);
    column->addLayout(_content);
}

}  // namespace quillet

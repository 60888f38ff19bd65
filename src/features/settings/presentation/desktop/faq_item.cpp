/*
 * A framed question button with its answer beneath, where the button's checked state is the only
 * record of being open. Clicks and setOpen both change that state, and its toggled signal shows or
 * hides the answer, so the two cannot drift apart.
 */
#include "features/settings/presentation/desktop/faq_item.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/box_decoration.h"
#include "widgets/plain_label.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

FaqItem::FaqItem(const QString& question, const QString& answer, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("faq_item"));
    const AppColors& colours = AppColors::of(parent);
    // The id selector keeps the border and fill on the frame itself; without it the child widgets
    // would take them too.
    setStyleSheet(QStringLiteral("#faq_item { %1 }").arg(BoxDecoration{colours.surface, 12, colours.border}.styleSheet()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(0);
    _toggle = new QPushButton(IconFont::icon(QStringLiteral("help_outline"), AppColors::primary, 20), question, this);
    _toggle->setObjectName(QStringLiteral("faq_question"));
    _toggle->setFlat(true);
    _toggle->setCheckable(true);
    _toggle->setCursor(Qt::PointingHandCursor);
    _toggle->setMinimumHeight(40);
    _toggle->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; font-weight: 600; padding: 4px; }"));
    layout->addWidget(_toggle);
    _answer = plainLabel(answer, QStringLiteral("faq_answer"), this, 13);
    _answer->setContentsMargins(32, 4, 8, 10);
    _answer->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(colours.textSecondary)));
    // Matches the button, which starts unchecked: toggled has not fired yet.
    _answer->hide();
    layout->addWidget(_answer);
    connect(_toggle, &QPushButton::toggled, this, [this](bool open) { _answer->setVisible(open); });
}

bool FaqItem::isOpen() const { return _toggle->isChecked(); }

// Setting the state it already has emits no signal and changes nothing.
void FaqItem::setOpen(bool open) { _toggle->setChecked(open); }

}  // namespace quillet

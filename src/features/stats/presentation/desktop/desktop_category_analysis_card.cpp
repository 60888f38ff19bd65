/*
 * Shows one category's spending as a card: icon, name, share, amount, a share bar and, with a
 * budget, a row telling how much of it is used. The constructor builds the widgets once with blank
 * labels, and setItem fills them, both at first and whenever the item changes. Texts live in child
 * labels, while border, focus tint and bar are painted by the card from values setItem and the
 * constructor leave in its fields. A click or a key press hands the current item to the callback.
 */
#include "features/stats/presentation/desktop/desktop_category_analysis_card.h"

#include "core/currency/currency_formatter.h"
#include "features/stats/presentation/desktop/desktop_category_screen_views.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/scheme_colors.h"
#include "widgets/box_decoration.h"
#include "widgets/category_icon.h"
#include "widgets/plain_label.h"
#include "widgets/row_painting.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {

namespace {

const QColor kAnalysisCardOver = QColor::fromRgba(0xFFF44336);
const QColor kAnalysisCardWarning = QColor::fromRgba(0xFFFF9800);
const QColor kAnalysisCardFine = QColor::fromRgba(0xFF4CAF50);

QLabel* analysisCardLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour, QWidget* parent) {
    return desktopCategoryLabel(text, QString(), pixelSize, weight, colour, parent);
}

}  // namespace

// The order decides: an item over its budget is red even if it also counts as a warning.
QColor DesktopCategoryAnalysisCard::budgetStatusColour(const CategoryAnalysisItem& item) {
    if (item.isOverBudget()) return kAnalysisCardOver;
    if (item.isWarning()) return kAnalysisCardWarning;
    return kAnalysisCardFine;
}

DesktopCategoryAnalysisCard::DesktopCategoryAnalysisCard(const CategoryAnalysisItem& item, const QColor& colour,
                                                         const CurrencyFormatter& formatter,
                                                         std::function<void(const CategoryAnalysisItem&)> onTap, QWidget* parent)
    : QWidget(parent), _colour(colour), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("category_analysis_card"));
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and not by clicking, so a mouse click does not leave the focus tint
    // behind.
    setFocusPolicy(Qt::TabFocus);
    const SchemeColors& scheme = SchemeColors::of(parent ? parent : this);
    _border = row_painting::withAlpha(scheme.outlineVariant, 0.5);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* first = new QHBoxLayout;
    first->setSpacing(12);
    auto* tile = new QWidget(this);
    tile->setFixedSize(40, 40);
    tile->setStyleSheet(BoxDecoration{row_painting::withAlpha(colour, 0.2), 10}.styleSheet());
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    _icon = new CategoryIconSmall(item.emoji, 20, tile);
    tileLayout->addWidget(_icon, 0, Qt::AlignCenter);
    // The layout is kept so that setItem can exchange the icon inside the tile when the emoji
    // changes.
    _iconPlace = tileLayout;
    first->addWidget(tile);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    _name = analysisCardLabel(QString(), 16, QFont::DemiBold, scheme.onSurface, this);
    _name->setObjectName(QStringLiteral("category_analysis_card_name"));
    names->addWidget(_name);
    _shareText = analysisCardLabel(QString(), 12, QFont::Normal, scheme.onSurfaceVariant, this);
    _shareText->setObjectName(QStringLiteral("category_analysis_card_share"));
    names->addWidget(_shareText);
    first->addLayout(names, 1);
    _amount = analysisCardLabel(QString(), 16, QFont::Bold, scheme.onSurface, this);
    _amount->setObjectName(QStringLiteral("category_analysis_card_amount"));
    first->addWidget(_amount);
    column->addLayout(first);
    column->addSpacing(12);
    // An empty widget that only reserves the bar's place in the layout; paintEvent draws the bar
    // at its geometry. It must stay a direct child of the card, or that geometry would be in
    // another widget's coordinates.
    _bar = new QWidget(this);
    _bar->setFixedHeight(6);
    // Lets clicks on the bar reach the card.
    _bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(_bar);

    // Shown only with a budget above 0; its top margin is the 8 above the row.
    _budgetRow = new QWidget(this);
    auto* budget = new QHBoxLayout(_budgetRow);
    budget->setContentsMargins(0, 8, 0, 0);
    budget->setSpacing(0);
    _budgetText = analysisCardLabel(QString(), 12, QFont::Normal, scheme.onSurfaceVariant, _budgetRow);
    budget->addWidget(_budgetText);
    budget->addStretch(1);
    _budgetBadge = analysisCardLabel(QString(), 12, QFont::DemiBold, scheme.onSurfaceVariant, _budgetRow);
    _budgetBadge->setObjectName(QStringLiteral("category_analysis_card_budget"));
    budget->addWidget(_budgetBadge);
    _budgetRow->hide();
    column->addWidget(_budgetRow);
    // Needs all the widgets above, so it ends the constructor.
    setItem(item, formatter);
}

void DesktopCategoryAnalysisCard::setItem(const CategoryAnalysisItem& item, const CurrencyFormatter& formatter) {
    _item = item;
    // Limits the bar only: a percentage of 1.2 fills the whole track, while the text beside it
    // still comes from the item.
    _share = std::clamp(item.percentage, 0.0, 1.0);
    const SchemeColors& scheme = SchemeColors::of(parentWidget() ? parentWidget() : this);
    _border = item.isOverBudget() ? row_painting::withAlpha(kAnalysisCardOver, 0.5) : row_painting::withAlpha(scheme.outlineVariant, 0.5);
    // The returned icon replaces the stored pointer, since it may be a different widget from the
    // one passed in.
    _icon = desktopCategoryIconFor(_icon, item.emoji, 20, _iconPlace);
    _name->setText(item.categoryName);
    _shareText->setText(item.percentageText());
    _amount->setText(formatter.format(item.amount));
    // The budget amount is optional and is read only inside this branch. Without a budget the old
    // texts stay in place, but the row is hidden below.
    if (item.hasBudget()) {
        _budgetText->setText(tr3(QStringLiteral("예산: "), QStringLiteral("予算: "), QStringLiteral("Budget: ")) +
                             formatter.format(*item.budgetAmount));
        const QColor status = budgetStatusColour(item);
        // Setting a style sheet makes Qt parse it and restyle the label, so this is done only when
        // the status colour changes. A new usage rate within the same status changes just the
        // text.
        if (_badgeColour != status) {
            _badgeColour = status;
            QPalette palette = _budgetBadge->palette();
            palette.setColor(QPalette::WindowText, status);
            _budgetBadge->setPalette(palette);
            _budgetBadge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px; padding: 2px 8px;")
                                            .arg(cssColour(status), cssColour(row_painting::withAlpha(status, 0.1))));
        }
        _budgetBadge->setText(item.budgetUsageRateText() + tr3(QStringLiteral(" 사용"), QStringLiteral("使用"), QStringLiteral(" used")));
    }
    _budgetRow->setVisible(item.hasBudget());
    // The labels repaint themselves when their text changes; the border and the bar are the card's
    // own painting and need this request.
    update();
}

// Asks isHidden and not isVisible: a card that is not yet on screen has no visible children, but
// its budget row already counts as present here.
QLabel* DesktopCategoryAnalysisCard::budgetBadge() const { return _budgetRow->isHidden() ? nullptr : _budgetBadge; }

void DesktopCategoryAnalysisCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel border line on whole pixels, which keeps it sharp
    // and inside the card.
    BoxDecoration{hasFocus() ? row_painting::withAlpha(AppColors::primary, 0.06) : QColor(Qt::transparent), 12, _border, 1}.paint(
        painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const QRectF track(_bar->geometry());
    painter.setPen(Qt::NoPen);
    painter.setBrush(row_painting::withAlpha(_colour, 0.2));
    painter.drawRoundedRect(track, 4, 4);
    // A share of 0 leaves only the pale track. Otherwise the fill is a part of its width: 0.25 of
    // a 200-pixel track is 50 pixels.
    if (_share > 0) {
        painter.setBrush(_colour);
        painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * _share, track.height()), 4, 4);
    }
}

void DesktopCategoryAnalysisCard::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release and only inside the card, so dragging off it before letting go cancels the
    // click. Other buttons, or a card without a callback, get the default handling.
    if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        _onTap(_item);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DesktopCategoryAnalysisCard::keyPressEvent(QKeyEvent* event) {
    // Both Enter keys and Space do what a click does; other keys go on to the base class, so that
    // a parent can still receive them.
    if (_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        _onTap(_item);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillet

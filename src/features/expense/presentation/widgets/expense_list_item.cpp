/*
 * Turns an expense into display strings and paints them as a row of fixed height.
 * ExpenseRowContent::of settles names, icon, memo, amount and badges; paintExpenseRow just lays
 * them out and needs nothing but a painter and an area. ExpenseListItem keeps the inputs beside
 * the finished content, because a payment method resolver may arrive later and the content is then
 * built again from them. Its Row child paints that content, and an optional strip sits below it in
 * the same layout.
 */
#include "features/expense/presentation/widgets/expense_list_item.h"

#include "core/currency/currency_config.h"
#include "core/rounding.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "features/expense_image/presentation/widgets/expense_list_image_thumb.h"
#include "features/payment_method/domain/payment_method_resolver.h"
#include "features/payment_method/presentation/payment_method_type_labels.h"
#include "l10n/app_language.h"
#include "services/category_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/category_icon.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace quillet {

namespace {

// A small rounded badge ending at `right`; gives its left edge.
int paintBadge(QPainter& painter, int right, int top, const QString& text, const QColor& tile, const QColor& ink) {
    // Font, pen and brush stay changed on return; the caller sets its own font and pen again
    // before it draws more text.
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    // The 10 gives 5 pixels of room on each side. A text 30 wide makes a box of 40, so with right
    // at 300 the box starts at 260, and that is returned.
    const int width = painter.fontMetrics().horizontalAdvance(text) + 10;
    const QRect box(right - width, top, width, 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(box, 4, 4);
    painter.setPen(ink);
    painter.drawText(box, Qt::AlignCenter, text);
    return box.left();
}

}  // namespace

QString fixedExpenseAutoRegistrationMemo() {
    return tr3(QStringLiteral("고정지출 자동 등록"), QStringLiteral("固定費の自動登録"), QStringLiteral("Fixed expense auto-registered"));
}

QString expenseRowAmountText(double amount, const QString& currencySymbol) {
    // Rounded as every total and the search rows round it: one expense, one amount.
    const qint64 whole = roundHalfAwayFromZero(amount);
    // A fixed locale keeps the commas whatever language the system uses: 1234567 becomes
    // 1,234,567.
    QLocale grouping(QLocale::English, QLocale::UnitedStates);
    return CurrencyConfig::attachSymbol(grouping.toString(whole), currencySymbol);
}

ExpenseRowContent ExpenseRowContent::of(const Expense& expense, const QString& currencySymbol,
                                        const std::optional<QString>& categoryName,
                                        const std::optional<QString>& categoryIcon,
                                        const PaymentMethodResolver* resolver) {
    ExpenseRowContent content;
    // An override that holds an empty string still wins; the service's answer is used just when
    // the optional is empty. value_or evaluates its argument first, so the service is asked in
    // both cases.
    content.iconName = categoryIcon.value_or(CategoryService::getEmojiSync(expense.categoryId));
    content.store = expense.store;
    content.categoryName = categoryName.value_or(CategoryService::getNameSync(expense.categoryId));
    if (resolver) {
        // An id the resolver does not find leaves name and icon unset, and the painter then skips
        // the payment part.
        if (const PaymentMethodEntity* method = resolver->byId(expense.paymentMethodId)) {
            content.paymentMethodName = method->name;
            content.paymentMethodIcon = paymentMethodTypeIconName(method->type);
        }
    }
    const std::optional<QString> memo = expense.memoInline();
    // Absent, empty and automatic memos all leave the field unset, so the painter has a single
    // thing to check.
    if (memo && !memo->isEmpty() && *memo != fixedExpenseAutoRegistrationMemo()) content.memo = memo;
    content.amount = expenseRowAmountText(expense.amount, currencySymbol);
    // A count that is absent is shown as 1; the badge stays unset for an expense that is not an
    // installment.
    if (expense.isInstallment) {
        content.installmentBadge = QStringLiteral("💳 %1/%2")
                                       .arg(expense.installmentCurrent.value_or(1))
                                       .arg(expense.installmentMonths.value_or(1));
    }
    content.fixedBadge = expense.isFixedExpense;
    content.excluded = expense.isExcludedFromBudget;
    return content;
}

void paintExpenseRow(QPainter& painter, const QRect& area, const ExpenseRowContent& content, const AppColors& colors) {
    // Paired with restore() at the end: opacity, render hint, font, pen and brush change below,
    // and a delegate goes on using the same painter for other rows.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Takes 12 off the top and bottom, which leaves 44 of the 68 pixels of a row, just the side of
    // the icon tile.
    const QRect inner = area.adjusted(16, 12, -16, -12);
    const qreal iconOpacity = content.excluded ? 0.35 : 1.0;
    const QColor primary = content.excluded ? colors.textHint : colors.textPrimary;
    const QColor secondary = content.excluded ? colors.textHint : colors.textSecondary;

    // Icon tile.
    const QRectF tile(inner.left(), inner.center().y() - 22, 44, 44);
    // The opacity dims the tile and glyph alone. The texts of an excluded row are dimmed by their
    // hint colour instead, so it must be back at 1.0 before they are drawn.
    painter.setOpacity(iconOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.surfaceMuted);
    painter.drawRoundedRect(tile, 12, 12);
    CategoryIcon::paintGlyph(painter, tile, content.iconName, 22);
    painter.setOpacity(1.0);

    // Amount and badges at the right.
    QFont font = painter.font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const int amountWidth = painter.fontMetrics().horizontalAdvance(content.amount);
    painter.setPen(primary);
    const QRect amountBox(inner.right() - amountWidth, inner.top(), amountWidth, 22);
    painter.drawText(amountBox, Qt::AlignRight | Qt::AlignVCenter, content.amount);
    int badgeRight = inner.right();
    int leftmost = amountBox.left();
    const int badgeTop = inner.top() + 25;
    // Badges run from the right edge leftwards, each ending 4 pixels before the one drawn earlier.
    // With the edge at 343, a badge 40 wide starts at 303 and the next one ends at 299.
    if (content.excluded) {
        badgeRight = paintBadge(painter, badgeRight, badgeTop,
                                tr3(QStringLiteral("지출제외"), QStringLiteral("支出除外"), QStringLiteral("Exclude from total")),
                                QColor(0xE5, 0xE7, 0xEB), QColor(0x6B, 0x72, 0x80)) - 4;
    }
    if (content.fixedBadge) {
        badgeRight = paintBadge(painter, badgeRight, badgeTop, tr3(QStringLiteral("고정"), QStringLiteral("固定"), QStringLiteral("Fixed")),
                                QColor(0xFF, 0xED, 0xD5), QColor(0xC2, 0x41, 0x0C)) - 4;
    }
    if (content.installmentBadge) {
        badgeRight = paintBadge(painter, badgeRight, badgeTop, *content.installmentBadge, QColor(0xDB, 0xEA, 0xFE),
                                QColor(0x1D, 0x4E, 0xD8)) - 4;
    }
    // The text column has to clear both the amount above and the badges below, so the one reaching
    // further left decides. Without badges badgeRight is still the right edge and the amount
    // decides.
    leftmost = std::min(leftmost, badgeRight);

    // Store over the category line.
    const int textLeft = int(tile.right()) + 12;
    // A long amount or several badges can use up the row; zero keeps the widths below from turning
    // negative.
    const int textWidth = std::max(0, leftmost - 12 - textLeft);
    font.setPixelSize(15);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(primary);
    painter.drawText(QRect(textLeft, inner.top(), textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(content.store, Qt::ElideRight, textWidth));

    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(secondary);
    QString line = content.categoryName;
    // Where the next part of the line starts. Each part moves it on by what it used, and payment
    // method and memo are left out once it has reached the end of the box.
    int x = textLeft;
    const QRect lineBox(textLeft, inner.top() + 24, textWidth, 20);
    // One pixel of slack: a width of exactly the advance may elide after rounding.
    const int nameWidth = std::min(textWidth, painter.fontMetrics().horizontalAdvance(line) + 1);
    painter.drawText(QRect(x, lineBox.top(), nameWidth, lineBox.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(line, Qt::ElideRight, nameWidth));
    x += nameWidth;
    if (content.paymentMethodName && x < lineBox.right()) {
        const QString dot = QStringLiteral(" · ");
        painter.drawText(QRect(x, lineBox.top(), lineBox.right() - x, lineBox.height()), Qt::AlignLeft | Qt::AlignVCenter, dot);
        x += painter.fontMetrics().horizontalAdvance(dot);
        // The glyph belongs to the icon font, so without that font the name follows the dot
        // directly. The text font has to be set again before the name is measured. The step of 15
        // is the 14 pixel box and one pixel of gap.
        if (content.paymentMethodIcon && IconFont::isLoaded()) {
            QFont iconFont = IconFont::font(12);
            painter.setFont(iconFont);
            painter.drawText(QRect(x, lineBox.top(), 14, lineBox.height()), Qt::AlignCenter, IconFont::glyph(*content.paymentMethodIcon));
            painter.setFont(font);
            x += 15;
        }
        // Dot and icon were placed without a check against the end of the box, so x may already be
        // past it.
        const int room = std::max(0, lineBox.right() - x);
        const QString name = painter.fontMetrics().elidedText(*content.paymentMethodName, Qt::ElideRight, room);
        painter.drawText(QRect(x, lineBox.top(), room, lineBox.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        // Moves on by the elided text, not the full name, so the memo starts where the painted
        // name ends.
        x += painter.fontMetrics().horizontalAdvance(name);
    }
    if (content.memo && x < lineBox.right()) {
        const int room = lineBox.right() - x;
        painter.drawText(QRect(x, lineBox.top(), room, lineBox.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(QStringLiteral(" · ") + *content.memo, Qt::ElideRight, room));
    }
    painter.restore();
}

// The painted row part of the item.
class ExpenseListItem::Row : public QWidget {
public:
    explicit Row(ExpenseListItem* item) : QWidget(item), _item(item) { setFixedHeight(kExpenseRowHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Reads the content at paint time, so after replacing it the item just has to call
        // update() on the row.
        paintExpenseRow(painter, rect(), _item->content(), AppColors::of(this));
    }

private:
    ExpenseListItem* _item;
};

// _content is built from the members, because the parameters have been moved from by then. Members
// are initialised in the order of their declaration, so in the class _content must stay below the
// four it reads. No resolver is passed here, so the row starts without a payment method.
ExpenseListItem::ExpenseListItem(Expense expense, QString currencySymbol, std::optional<QString> categoryName,
                                 std::optional<QString> categoryIcon, QWidget* parent)
    : QWidget(parent),
      _expense(std::move(expense)),
      _currencySymbol(std::move(currencySymbol)),
      _categoryName(std::move(categoryName)),
      _categoryIcon(std::move(categoryIcon)),
      _content(ExpenseRowContent::of(_expense, _currencySymbol, _categoryName, _categoryIcon)) {
    setObjectName(QStringLiteral("expenseListItem"));
    // The row paints its texts itself and has no labels a screen reader could find, so the item
    // names store and amount.
    setAccessibleName(_content.store + QLatin1Char(' ') + _content.amount);
    setCursor(Qt::PointingHandCursor);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _row = new Row(this);
    _layout->addWidget(_row);
}

void ExpenseListItem::setThumbnailStrip(QWidget* strip) {
    // The strip already shown must not reach the delete below, which would destroy the very widget
    // being set.
    if (_strip == strip) return;
    // Deleting a widget also takes it out of its layout, and deleting null does nothing, so the
    // first strip needs no special case.
    delete _strip;
    _strip = strip;
    if (_strip) _layout->addWidget(_strip);
}

// Builds a new strip on each call; the one from an earlier call is deleted by setThumbnailStrip.
void ExpenseListItem::showThumbnails(ProviderContainer& container, const std::optional<QString>& groupId) {
    // 56: the strip starts under the store, past the icon tile.
    setThumbnailStrip(new ExpenseListImageThumb(container, _expense, groupId, 56, this));
}

// The resolver is used during this call and no pointer to it is kept, so the call has to be
// repeated when the payment methods change. Null takes the payment method off the row. Store and
// amount do not depend on it, so the accessible name stays right.
void ExpenseListItem::setPaymentMethodResolver(const PaymentMethodResolver* resolver) {
    _content = ExpenseRowContent::of(_expense, _currencySymbol, _categoryName, _categoryIcon, resolver);
    _row->update();
}

// The left button must be let go inside the item, so dragging off before the release cancels the
// tap. rect() spans the whole item, strip included.
void ExpenseListItem::mouseReleaseEvent(QMouseEvent* event) {
    if (_tappable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace quillet

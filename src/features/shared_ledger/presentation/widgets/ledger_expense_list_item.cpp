/*
 * Builds and paints one expense row for a ledger month, from either a personal or a shared item.
 * The constructor lays a painted Row above the photo strip and subscribes to the payment methods
 * of the item's ledger. Each change there goes through applyResolver, which rebuilds the whole
 * LedgerExpenseRowContent and asks the Row to repaint. The Row keeps no copy of the texts: it
 * reads the content at paint time and picks its colours from LedgerExpenseRowInks. Measuring and
 * painting share the same font helper and badgeSize, and have to stay in step for the texts to
 * fit.
 */
#include "features/shared_ledger/presentation/widgets/ledger_expense_list_item.h"

#include "core/text/inline_memo.h"
#include "features/expense/presentation/widgets/expense_list_item.h"
#include "features/expense_image/presentation/widgets/expense_list_image_thumb.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "features/payment_method/presentation/payment_method_type_labels.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/category_icon.h"
#include "widgets/row_painting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quillet {

namespace {

using row_painting::withAlpha;

const QColor kInstallmentBlue(0x3B, 0x82, 0xF6);
// The tile is also the least height of the row, and with the gap it fixes where the texts start:
// 44 + 12 = 56.
constexpr int kLedgerRowTile = 44;
constexpr int kLedgerRowGap = 12;
constexpr int kLedgerBadgeGap = 4;

// What the row reads of either kind of item, beside the common interface.
struct LedgerRowFacts {
    std::optional<QString> memo;
    std::optional<QString> paymentMethodId;
    bool isFixed = false;
    std::optional<qint64> installmentCurrent;
    std::optional<qint64> installmentMonths;
};

// Bridges the two item classes by their runtime type. An item of neither class yields empty facts:
// no memo, no payment method, not fixed and no instalment numbers.
LedgerRowFacts factsOf(const LedgerExpenseItem& item) {
    if (const auto* personal = dynamic_cast<const PersonalLedgerExpenseItem*>(&item)) {
        const Expense& e = personal->expense();
        return {e.memo, e.paymentMethodId, e.isFixedExpense, e.installmentCurrent, e.installmentMonths};
    }
    if (const auto* shared = dynamic_cast<const SharedLedgerExpenseItem*>(&item)) {
        const SharedLedgerExpenseItem::Fields& f = shared->fields();
        return {f.memo, f.paymentMethodId, f.isFixedExpense, f.installmentCurrent, f.installmentMonths};
    }
    return {};
}

// Picks whose payment methods the row follows: the item's group for a shared expense, the personal
// ones for everything else. An id looked up in the wrong scope would not belong to that ledger's
// methods.
PaymentMethodScopeKey paymentScopeOf(const LedgerExpenseItem& item) {
    if (const auto* shared = dynamic_cast<const SharedLedgerExpenseItem*>(&item)) return {shared->groupId()};
    return PaymentMethodScopeKey::personal();
}

// The expense the photo strip looks its images up by, and in which group.
std::pair<Expense, std::optional<QString>> imageExpenseOf(const LedgerExpenseItem& item) {
    if (const auto* personal = dynamic_cast<const PersonalLedgerExpenseItem*>(&item)) return {personal->expense(), std::nullopt};
    if (const auto* shared = dynamic_cast<const SharedLedgerExpenseItem*>(&item))
        return {shared->toImageDisplayExpense(), shared->groupId()};
    // An item of neither class gives the strip a default expense and no group.
    return {Expense{}, std::nullopt};
}

QFont ledgerRowFont(int pixelSize, QFont::Weight weight) { return row_painting::pixelFont(pixelSize, weight); }

// A badge's size: 6 of padding at the sides, 2 above and below; the symbol
// stands 2 before the text.
QSize badgeSize(const LedgerRowBadge& badge) {
    // Has to be the font paintBadge draws with, or the texts would not fill the box as measured
    // here.
    const QFontMetrics metrics(ledgerRowFont(10, QFont::Medium));
    // With a text 20 wide and a symbol 12 wide the box is 20 + 12 + 12 + 2 = 46; without the
    // symbol it is 32.
    int width = metrics.horizontalAdvance(badge.text) + 12;
    if (!badge.symbol.isEmpty()) width += metrics.horizontalAdvance(badge.symbol) + 2;
    return {width, metrics.height() + 4};
}

// Expects a box of the size badgeSize gave for the same badge, since it neither clips nor elides
// the text.
void paintBadge(QPainter& painter, const QRect& box, const LedgerRowBadge& badge, const AppColors& colors) {
    QPainterPath path;
    path.addRoundedRect(QRectF(box), 4, 4);
    painter.fillPath(path, LedgerExpenseRowInks::badgeTile(badge.kind, colors));
    painter.setFont(ledgerRowFont(10, QFont::Medium));
    painter.setPen(LedgerExpenseRowInks::badgeInk(badge.kind, colors));
    QRect text = box.adjusted(6, 2, -6, -2);
    if (!badge.symbol.isEmpty()) {
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, badge.symbol);
        // In a box 46 wide the padded area runs from 6 to 40; a symbol 12 wide moves the text to 6
        // + 12 + 2 = 20, which leaves exactly the 20 it was measured at.
        text.setLeft(text.left() + painter.fontMetrics().horizontalAdvance(badge.symbol) + 2);
    }
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, badge.text);
}

}  // namespace

// Merges the item's common interface, the facts that differ by item class and the resolved payment
// method into plain values, so painting needs neither the item nor the resolver. Badges are
// appended in the order they are painted, left to right.
LedgerExpenseRowContent LedgerExpenseRowContent::of(const LedgerExpenseItem& item, const QString& amount,
                                                    const PaymentMethodResolver* resolver) {
    const LedgerRowFacts facts = factsOf(item);
    LedgerExpenseRowContent content;
    content.iconName = item.categoryIcon();
    content.title = item.store();
    content.categoryName = item.categoryName();
    if (resolver) {
        // A method the resolver does not find leaves both name and icon unset, just as a null
        // resolver does. The icon is therefore never set without a name.
        if (const PaymentMethodEntity* method = resolver->byId(facts.paymentMethodId)) {
            content.paymentMethodName = method->name;
            content.paymentMethodIcon = paymentMethodTypeIconName(method->type);
        }
    }
    const QString memo = inlineMemo(facts.memo.value_or(QString()));
    // The memo stays unset when it is empty or equals the automatic registration text of fixed
    // expenses; the painter then leaves out its separator too. The comparison is made on the
    // inline form, after inlineMemo.
    if (!memo.isEmpty() && memo != fixedExpenseAutoRegistrationMemo()) content.memo = memo;
    content.amount = amount;
    if (item.isInstallment()) {
        // Payment 3 of 12 reads "3/12". A missing number counts as 1, so an instalment item
        // without either reads "1/1".
        content.badges.append({LedgerRowBadgeKind::installment, QStringLiteral("💳"),
                               QStringLiteral("%1/%2").arg(facts.installmentCurrent.value_or(1)).arg(facts.installmentMonths.value_or(1))});
    }
    if (facts.isFixed)
        content.badges.append({LedgerRowBadgeKind::fixed, QStringLiteral("📌"), tr3(QStringLiteral("고정"), QStringLiteral("固定"), QStringLiteral("Fixed"))});
    content.excluded = item.isExcludedFromBudget();
    if (content.excluded) {
        content.badges.append({LedgerRowBadgeKind::excluded, QString(),
                               tr3(QStringLiteral("지출제외"), QStringLiteral("支出除外"), QStringLiteral("Exclude from total"))});
    }
    return content;
}

// The subdued look comes from alpha on the primary text colour, so it follows the theme. Badges
// are not part of it: their colours depend on the kind alone, and a fixed badge keeps its full
// amber on an excluded row.
LedgerExpenseRowInks LedgerExpenseRowInks::of(bool excluded, const AppColors& colors) {
    if (excluded)
        return {0.35, withAlpha(colors.textPrimary, 0.30), withAlpha(colors.textPrimary, 0.25), withAlpha(colors.textPrimary, 0.25)};
    return {1.0, colors.textPrimary, colors.textSecondary, colors.border};
}

QColor LedgerExpenseRowInks::badgeInk(LedgerRowBadgeKind kind, const AppColors& colors) {
    switch (kind) {
    case LedgerRowBadgeKind::installment: return kInstallmentBlue;
    case LedgerRowBadgeKind::fixed: return AppColors::amber;
    case LedgerRowBadgeKind::excluded: return withAlpha(colors.textPrimary, 0.40);
    }
    // Reached only by a value outside the enumerators; each named kind returns above.
    return colors.textPrimary;
}

// The tile is a faint wash of the same base colour as badgeInk uses, so the two switches should
// change together when a kind is added.
QColor LedgerExpenseRowInks::badgeTile(LedgerRowBadgeKind kind, const AppColors& colors) {
    switch (kind) {
    case LedgerRowBadgeKind::installment: return withAlpha(kInstallmentBlue, 0.15);
    case LedgerRowBadgeKind::fixed: return withAlpha(AppColors::amber, 0.15);
    case LedgerRowBadgeKind::excluded: return withAlpha(colors.textPrimary, 0.08);
    }
    return Qt::transparent;
}

// The painted part: tile, texts and amount column on one line.
class LedgerExpenseListItem::Row : public QWidget {
public:
    // Tall enough for the amount over a line of badges, whichever font they get.
    explicit Row(LedgerExpenseListItem* item) : QWidget(item), _item(item) {
        // Mirrors the column height paintEvent computes, with the last 4 being the badge's own
        // vertical padding. Font heights of 24 and 15 give 24 + 4 + 15 + 4 = 47, which beats the
        // tile's 44; heights of 19 and 12 give 39, and the tile decides. The space is reserved
        // even without badges, so a row's height does not depend on its content.
        const int amountColumn = QFontMetrics(ledgerRowFont(16, QFont::DemiBold)).height() + kLedgerBadgeGap +
                                 QFontMetrics(ledgerRowFont(10, QFont::Medium)).height() + 4;
        setFixedHeight(std::max(kLedgerRowTile, amountColumn));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColors& colors = AppColors::of(this);
        const LedgerExpenseRowContent& content = _item->content();
        const LedgerExpenseRowInks inks = LedgerExpenseRowInks::of(content.excluded, colors);

        const QRectF tile(0, (height() - kLedgerRowTile) / 2, kLedgerRowTile, kLedgerRowTile);
        // Fades the tile and its glyph together. It must be back at 1.0 before the texts, whose
        // inks already carry their own alpha and would otherwise be dimmed twice.
        painter.setOpacity(inks.iconOpacity);
        QPainterPath tilePath;
        tilePath.addRoundedRect(tile, 12, 12);
        painter.fillPath(tilePath, colors.surfaceMuted);
        CategoryIcon::paintGlyph(painter, tile, content.iconName, 22);
        painter.setOpacity(1.0);

        // Amount column, right-aligned and centred as a whole.
        const QFont amountFont = ledgerRowFont(16, QFont::DemiBold);
        const QFontMetrics amountMetrics(amountFont);
        int badgesWidth = 0;
        int badgeHeight = 0;
        for (const LedgerRowBadge& badge : content.badges) {
            const QSize size = badgeSize(badge);
            // The gap is added only from the second badge on: widths 30 and 40 give 30 + 4 + 40 =
            // 74.
            badgesWidth += size.width() + (badgesWidth > 0 ? kLedgerBadgeGap : 0);
            badgeHeight = std::max(badgeHeight, size.height());
        }
        // The wider of amount and badge line sets the column, and the text column gets what is
        // left.
        const int columnWidth = std::max(amountMetrics.horizontalAdvance(content.amount), badgesWidth);
        const int columnHeight = amountMetrics.height() + (content.badges.isEmpty() ? 0 : kLedgerBadgeGap + badgeHeight);
        int y = (height() - columnHeight) / 2;
        painter.setFont(amountFont);
        painter.setPen(inks.title);
        painter.drawText(QRect(width() - columnWidth, y, columnWidth, amountMetrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                         content.amount);
        y += amountMetrics.height() + kLedgerBadgeGap;
        // Starting here makes the last badge end at the right edge. Without badges the loop below
        // does not run, so the moved y has no effect.
        int x = width() - badgesWidth;
        for (const LedgerRowBadge& badge : content.badges) {
            const QSize size = badgeSize(badge);
            paintBadge(painter, QRect(QPoint(x, y), size), badge, colors);
            x += size.width() + kLedgerBadgeGap;
        }

        // Text column between the tile and the amounts.
        const int left = kLedgerRowTile + kLedgerRowGap;
        // At a width of 300 with an amount column of 80 the texts get 300 - 80 - 12 - 56 = 152. In
        // a very narrow row the result would turn negative, hence the floor at 0.
        const int room = std::max(0, width() - columnWidth - kLedgerRowGap - left);
        const QFont titleFont = ledgerRowFont(15, QFont::Medium);
        const QFont lineFont = ledgerRowFont(13, QFont::Normal);
        const int titleHeight = QFontMetrics(titleFont).height();
        const int lineHeight = QFontMetrics(lineFont).height();
        const int top = (height() - titleHeight - 2 - lineHeight) / 2;
        painter.setFont(titleFont);
        painter.setPen(inks.title);
        row_painting::drawElided(painter, QRect(left, top, room, titleHeight), content.title);

        painter.setFont(lineFont);
        painter.setPen(inks.detail);
        const QRect line(left, top + titleHeight + 2, room, lineHeight);
        const QFontMetrics metrics(lineFont);
        x = left;
        // A category name that needs the whole room puts x past line.right(), and the payment
        // method and memo are then skipped. Each later part is likewise drawn only while x is
        // still inside the line.
        const int nameWidth = std::min(room, metrics.horizontalAdvance(content.categoryName) + 1);
        row_painting::drawElided(painter, QRect(x, line.top(), nameWidth, lineHeight), content.categoryName);
        x += nameWidth;
        if (content.paymentMethodName && x < line.right()) {
            const QString dot = QStringLiteral(" · ");
            painter.drawText(QRect(x, line.top(), line.right() - x, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, dot);
            x += metrics.horizontalAdvance(dot);
            // Without the icon font the method name follows the dot directly and no space is kept
            // for the symbol.
            if (content.paymentMethodIcon && IconFont::isLoaded()) {
                painter.setFont(IconFont::font(13));
                painter.drawText(QRect(x, line.top(), 15, lineHeight), Qt::AlignCenter, IconFont::glyph(*content.paymentMethodIcon));
                // The name below is measured with the line font, so it must be drawn with it as
                // well.
                painter.setFont(lineFont);
                // The icon's box of 15 plus 2 of air before the name.
                x += 17;
            }
            const QString name = metrics.elidedText(*content.paymentMethodName, Qt::ElideRight, std::max(0, line.right() - x));
            painter.drawText(QRect(x, line.top(), line.right() - x, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
            // Advances by the elided name, so that the memo follows what is really drawn.
            x += metrics.horizontalAdvance(name);
        }
        if (content.memo && x < line.right()) {
            const QString dot = QStringLiteral(" · ");
            painter.setPen(inks.memoSeparator);
            painter.drawText(QRect(x, line.top(), line.right() - x, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, dot);
            x += metrics.horizontalAdvance(dot);
            painter.setPen(inks.detail);
            // Checked again because the separator itself may have used up the last of the line.
            if (x < line.right()) row_painting::drawElided(painter, QRect(x, line.top(), line.right() - x, lineHeight), *content.memo);
        }
    }

private:
    // Not owned: this is the row's parent widget, which deletes the row along with itself.
    LedgerExpenseListItem* _item;
};

LedgerExpenseListItem::LedgerExpenseListItem(ProviderContainer& container, LedgerExpenseItemPtr item, FormatAmount formatAmount,
                                             QWidget* parent)
    : QWidget(parent), _item(std::move(item)), _format(std::move(formatAmount)) {
    setObjectName(QStringLiteral("ledgerExpenseListItem"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(0);
    // Must exist before the first applyResolver, which calls update() on it.
    _row = new Row(this);
    layout->addWidget(_row);
    auto [imageExpense, groupId] = imageExpenseOf(*_item);
    _strip = new ExpenseListImageThumb(container, std::move(imageExpense), std::move(groupId), 56, this);
    layout->addWidget(_strip);

    const auto& resolver = paymentMethodResolverProvider(paymentScopeOf(*_item));
    container.listen(resolver, this, [this](const AsyncValue<PaymentMethodResolver>& value) {
        // The pointer is valid only for this call; the content copies the name and icon out of the
        // resolver and keeps no reference to it.
        applyResolver(value.hasValue() ? &*value : nullptr);
    });
    // Reads the current state as well, so content() is filled when the constructor returns, even
    // if the payment methods are still loading.
    const AsyncValue<PaymentMethodResolver> now = container.read(resolver);
    applyResolver(now.hasValue() ? &*now : nullptr);
}

// Without a formatter the amount appears as plain digits.
QString LedgerExpenseListItem::_formatAmount() const { return _format ? _format(_item->amount()) : QString::number(_item->amount()); }

// Rebuilds everything instead of patching the payment method, so a null resolver also clears a
// name shown before. A repaint is enough afterwards, since the Row's height is fixed.
void LedgerExpenseListItem::applyResolver(const PaymentMethodResolver* resolver) {
    _content = LedgerExpenseRowContent::of(*_item, _formatAmount(), resolver);
    setAccessibleName(_content.title + QLatin1Char(' ') + _content.amount);
    _row->update();
}

// Paints only the ground behind the children; the divider takes the bottom pixel line, inside the
// layout's lower margin of 12.
void LedgerExpenseListItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const AppColors& colors = AppColors::of(this);
    painter.fillRect(rect(), colors.surface);
    painter.setPen(colors.divider);
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

void LedgerExpenseListItem::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the item and released outside is no tap. The Row leaves mouse
    // events unhandled, so Qt passes clicks on it up to here with the position mapped to this
    // widget.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace quillet

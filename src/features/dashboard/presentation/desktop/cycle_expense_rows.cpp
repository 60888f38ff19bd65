/*
 * Turns a list of expenses into rows of day headers and expenses, and paints them. setExpenses()
 * sorts, cuts and groups the list into _rows, where each row is either a DayHeader or an Expense.
 * The delegate reads those rows straight from the model by index and takes just the header's date
 * text through data(). sizeHint() and paint() have to agree on heights: an expense takes
 * kRowHeight, and whatever the row has beyond that belongs to its image strip.
 */
#include "features/dashboard/presentation/desktop/cycle_expense_rows.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "core/text/inline_memo.h"
#include "features/expense/domain/cycle_spending_service.h"
#include "features/expense_image/presentation/widgets/expense_list_image_strips.h"
#include "l10n/interface_date.h"
#include "models/ledger_sort.h"
#include "services/category_service.h"
#include "theme/app_colors.h"
#include "widgets/category_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillet {

void CycleExpenseRowsModel::setExpenses(QList<Expense> expenses) {
    // The sort has to come before both steps that follow: the cut keeps the front of the list, and
    // the grouping needs the expenses of one day side by side, or that day would get several
    // headers. Being stable, it leaves expenses that compare equal in the order they came in.
    std::stable_sort(expenses.begin(), expenses.end(),
                     [](const Expense& a, const Expense& b) { return compareExpenseByDateDesc(a, b) < 0; });
    if (expenses.size() > kMaxExpenses) expenses.resize(kMaxExpenses);
    beginResetModel();
    _rows.clear();
    // Days are split at local midnight, since fromMSecsSinceEpoch() gives local time.
    const auto localDay = [](const Expense& expense) { return QDateTime::fromMSecsSinceEpoch(expense.date).date(); };
    // The inner loop moves i forward, by at least one since an expense matches its own day. Two
    // expenses on one day and one on the day before give five rows: header, expense, expense,
    // header, expense.
    for (qsizetype i = 0; i < expenses.size();) {
        const QDate day = localDay(expenses[i]);
        QList<Expense> ofDay;
        while (i < expenses.size() && localDay(expenses[i]) == day) ofDay.append(expenses[i++]);
        _rows.append(DayHeader{day, CycleSpendingService::budgetIncludedSum(ofDay)});
        for (const Expense& expense : ofDay) _rows.append(expense);
    }
    endResetModel();
}

QVariant CycleExpenseRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) return {};
    const Row& row = _rows[index.row()];
    // 0 marks a day header and 1 an expense.
    if (role == kRowRole) return std::holds_alternative<DayHeader>(row) ? 0 : 1;
    if (role == Qt::DisplayRole) {
        if (const auto* header = std::get_if<DayHeader>(&row))
            return formatInterfaceDate(header->day,
                                       {QStringLiteral("M월 d일"), QStringLiteral("M月d日"), QStringLiteral("MMM d")});
        return std::get<Expense>(row).store;
    }
    return {};
}

QSize CycleExpenseRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.row() >= _model.rows().size()) return {};
    const auto* expense = std::get_if<Expense>(&_model.rows()[index.row()]);
    if (!expense) return {option.rect.width(), kHeaderHeight};
    // Without strips an expense row is exactly kRowHeight high; with them, extraHeight() decides
    // per expense how much is added.
    return {option.rect.width(), kRowHeight + (_strips ? _strips->extraHeight(*expense) : 0)};
}

QRect CycleExpenseRowDelegate::imageStripArea(const QRect& row) const {
    // The part of the row below kRowHeight, moved in from the left by kStripInset. Both sizes stop
    // at 0, so a row without extra height gives an empty area.
    return QRect(row.left() + kStripInset, row.top() + kRowHeight, std::max(0, row.width() - kStripInset),
                 std::max(0, row.height() - kRowHeight));
}

void CycleExpenseRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.row() >= _model.rows().size()) return;
    const CycleExpenseRowsModel::Row& row = _model.rows()[index.row()];
    const AppColors& colours = AppColors::of(option.widget);
    // The view uses one painter for its rows, so pen, brush, font and render hint are put back at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (const auto* header = std::get_if<CycleExpenseRowsModel::DayHeader>(&row)) {
        QFont font = option.font;
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(colours.textSecondary);
        // The 8 pixels at the top set the header apart from the day before; date and sum are
        // centred in what is left.
        const QRect area = option.rect.adjusted(0, 8, 0, 0);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, _formatter->format(header->countedSum));
    } else {
        // The tint covers the whole row, image strip included; headers don't react to the mouse.
        if (option.state & QStyle::State_MouseOver) {
            QColor hover = colours.textPrimary;
            hover.setAlphaF(0.04);
            painter->fillRect(option.rect, hover);
        }
        const Expense& expense = std::get<Expense>(row);
        // Limited to kRowHeight, because paintExpense() centres the icon and the amount in the
        // area it gets and would move them down in a row with a strip.
        paintExpense(*painter, QRect(option.rect.topLeft(), QSize(option.rect.width(), kRowHeight)), expense, option.widget);
        if (_strips && option.rect.height() > kRowHeight) _strips->paint(*painter, imageStripArea(option.rect), expense, 0);
    }
    painter->restore();
}

void CycleExpenseRowDelegate::paintExpense(QPainter& painter, const QRect& area, const Expense& expense,
                                           const QWidget* widget) const {
    const AppColors& colours = AppColors::of(widget);
    const bool excluded = expense.isExcludedFromBudget;
    CategoryIcon::paintGlyph(painter, QRectF(area.left(), area.center().y() - 12, 24, 24),
                             CategoryService::getEmojiSync(expense.categoryId), 20);

    constexpr int kAmountWidth = 80;
    const int textLeft = area.left() + 24 + 10;
    // Everything between the icon and this box is shared by text and badges. In an area 400 wide
    // starting at 0, the text starts at 34 and the box at 319.
    const QRect amountBox(area.right() - kAmountWidth, area.top(), kAmountWidth, area.height());

    // Badges sit right of the text, before the amount.
    QFont badgeFont = widget ? widget->font() : QFont();
    // The badge font is needed first: the badges' widths decide how much room is left for the
    // store and detail text. The other fonts are copied from it in turn, so each has to set its
    // own size or weight where it differs.
    badgeFont.setPixelSize(10);
    badgeFont.setWeight(QFont::DemiBold);
    const QFontMetrics badgeMetrics(badgeFont);
    struct Badge { QString text; QColor colour; double tint; };
    QList<Badge> badges;
    if (expense.isFixedExpense)
        badges.append(
            {tr3(QStringLiteral("고정"), QStringLiteral("固定"), QStringLiteral("Fixed")), AppColors::amber, 0.15});
    // An expense can be both fixed and excluded and then has two badges, in this order.
    if (excluded) {
        badges.append({tr3(QStringLiteral("지출제외"), QStringLiteral("支出除外"), QStringLiteral("Excluded")),
                       colours.textSecondary, 0.12});
    }
    int badgesWidth = 0;
    // 12 is the padding inside a badge and 4 the gap after it; the drawing loop below has to use
    // the same numbers. A badge text of 30 pixels takes 46, which in the example above leaves 319
    // - 8 - 46 - 34 = 231 for the text.
    for (const Badge& badge : badges) badgesWidth += badgeMetrics.horizontalAdvance(badge.text) + 12 + 4;
    const int textWidth = std::max(0, amountBox.left() - 8 - badgesWidth - textLeft);

    QFont storeFont = badgeFont;
    storeFont.setPixelSize(13);
    storeFont.setWeight(QFont::Normal);
    painter.setFont(storeFont);
    painter.setPen(excluded ? colours.textSecondary : colours.textPrimary);
    const QFontMetrics storeMetrics(storeFont);
    painter.drawText(QRect(textLeft, area.top() + 8, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     storeMetrics.elidedText(expense.store, Qt::ElideRight, textWidth));
    QString detail = CategoryService::getNameSync(expense.categoryId);
    const QString memo = inlineMemo(expense.memo.value_or(QString()));
    // The separator is added only with a memo, so an expense without one shows just its category.
    if (!memo.isEmpty()) detail += QStringLiteral(" · ") + memo;
    QFont detailFont = storeFont;
    detailFont.setPixelSize(11);
    painter.setFont(detailFont);
    painter.setPen(colours.textSecondary);
    painter.drawText(QRect(textLeft, area.top() + 28, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(detailFont).elidedText(detail, Qt::ElideRight, textWidth));

    // Badges follow the store name as it is drawn, so a short name has them close by and an elided
    // one pushes them to the end of the text width. With 231 pixels of text the 42 pixel badge
    // runs from 271 to 313, clear of the amount at 319.
    int badgeLeft = textLeft + std::min(textWidth, storeMetrics.horizontalAdvance(expense.store)) + 6;
    painter.setFont(badgeFont);
    for (const Badge& badge : badges) {
        const int width = badgeMetrics.horizontalAdvance(badge.text) + 12;
        const QRectF box(badgeLeft, area.top() + 9, width, 16);
        QColor fill = badge.colour;
        fill.setAlphaF(badge.tint);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 4, 4);
        painter.setPen(badge.colour);
        painter.drawText(box, Qt::AlignCenter, badge.text);
        badgeLeft += width + 4;
    }

    QFont amountFont = storeFont;
    amountFont.setWeight(QFont::DemiBold);
    painter.setFont(amountFont);
    painter.setPen(excluded ? colours.textSecondary : colours.textPrimary);
    // The amount is rounded before it is formatted, so the formatter gets no fraction. Excluded
    // expenses still show their amount, in the secondary colour.
    painter.drawText(amountBox, Qt::AlignRight | Qt::AlignVCenter, _formatter->format(roundHalfAwayFromZero(expense.amount)));
}

}  // namespace quillet

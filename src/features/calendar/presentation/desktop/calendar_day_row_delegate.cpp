/*
 * Paints the rows of the day card's list straight from its model, using fixed pixel offsets within
 * each row. A row is split into an icon tile on the left, two text lines in the middle and an
 * amount column on the right; the heading row uses only a single line of text. The view asks for
 * the row's height first and then paints into the rectangle that results. Amounts depend on the
 * shared formatter, so no row is drawn until one has been set.
 */
#include "features/calendar/presentation/desktop/calendar_day_row_delegate.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "core/text/inline_memo.h"
#include "features/calendar/presentation/calendar_day_list_model.h"
#include "features/calendar/presentation/calendar_tab_texts.h"
#include "services/category_service.h"
#include "theme/app_colors.h"
#include "widgets/category_icon.h"
#include "widgets/row_painting.h"

#include <QPainter>
#include <QPainterPath>

namespace quillet {

namespace {

using namespace row_painting;

const QColor kFixedText(0xFF, 0x98, 0x00);

// Draws a 36 pixel tile, 12 from the left and centred in height. In a row from 0 to 59 the centre
// is 29, so the tile runs from 11 to 47.
void drawTile(QPainter& painter, const QRect& row, const std::optional<QString>& iconName) {
    const QRectF tile(row.left() + 12, row.center().y() - 18, 36, 36);
    QPainterPath path;
    path.addRoundedRect(tile, 10, 10);
    painter.fillPath(path, withAlpha(AppColors::primary, 0.10));
    CategoryIcon::paintGlyph(painter, tile, iconName, 20);
}

}  // namespace

// Only the height matters in the list; the heading is lower than the two-line expense and income
// rows. These heights must leave room for the line offsets used in paint.
QSize CalendarDayRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto kind = CalendarDayListModel::RowKind(index.data(CalendarDayListModel::kRowKindRole).toInt());
    return {option.rect.width(), kind == CalendarDayListModel::RowKind::incomeHeading ? kHeadingRowHeight : kExpenseRowHeight};
}

void CalendarDayRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The rows are read through the model's own methods, not through roles, so the list must hold
    // this model directly; with a proxy model in between the cast gives null and nothing is
    // painted.
    const auto* model = qobject_cast<const CalendarDayListModel*>(index.model());
    if (!model || !_formatter) return;
    const AppColors& colours = AppColors::of(option.widget);
    const QRect row = option.rect;
    // The view uses one painter for many rows, so the pens, fonts and hints set here are undone by
    // the restore at the end. A new early return after this point would have to restore it too.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) painter->fillRect(row, colours.surfaceMuted);

    // The text starts after margin, tile and gap: 12 + 36 + 12 = 60. In a row 400 wide with left
    // 0, right() is 399, so the amount starts at 277, the text ends at 269 and each line gets 209
    // pixels.
    const int textLeft = row.left() + 12 + 36 + 12;
    const int amountWidth = 110;
    const QRect amountArea(row.right() - 12 - amountWidth, row.top(), amountWidth, row.height());
    const int textRight = amountArea.left() - 8;
    const QRect firstLine(textLeft, row.top() + 10, textRight - textLeft, 20);
    const QRect secondLine(textLeft, row.top() + 32, textRight - textLeft, 18);

    switch (model->kindAt(index.row())) {
        case CalendarDayListModel::RowKind::incomeHeading: {
            setFont(*painter, 13, QFont::DemiBold);
            painter->setPen(colours.textSecondary);
            painter->drawText(row.adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, calendar_text::income.current());
            break;
        }
        case CalendarDayListModel::RowKind::expense: {
            const Expense& expense = model->expenseAt(index.row());
            // An expense left out of the budget has its store and amount in the weaker colour,
            // besides its badge.
            const QColor strong = expense.isExcludedFromBudget ? colours.textSecondary : colours.textPrimary;
            drawTile(*painter, row, CategoryService::getEmojiSync(expense.categoryId));

            setFont(*painter, 14, QFont::DemiBold);
            painter->setPen(strong);
            QStringList badges;
            int badgeWidth = 0;
            if (expense.isFixedExpense) badges << calendar_text::fixedBadge.current();
            if (expense.isExcludedFromBudget) badges << calendar_text::excludedBadge.current();
            // The badges are measured first, in the store's font plus 16 pixels each, so that a
            // long store name is elided and the badges keep their place.
            for (const QString& badge : badges) badgeWidth += QFontMetrics(painter->font()).horizontalAdvance(badge) + 16;
            const QRect storeArea = firstLine.adjusted(0, 0, -badgeWidth, 0);
            const QString store = painter->fontMetrics().elidedText(expense.store, Qt::ElideRight, storeArea.width());
            painter->drawText(storeArea, Qt::AlignLeft | Qt::AlignVCenter, store);
            // Badges follow the elided name as drawn, not the end of its area, so they sit 6
            // pixels behind a short name. drawBadge returns the x at which the second badge goes.
            int x = storeArea.left() + painter->fontMetrics().horizontalAdvance(store) + 6;
            const int badgeTop = firstLine.center().y() - 8;
            if (expense.isFixedExpense)
                x = drawBadge(*painter, x, badgeTop, calendar_text::fixedBadge.current(), kFixedText,
                              withAlpha(AppColors::amber, 0.15));
            if (expense.isExcludedFromBudget)
                drawBadge(*painter, x, badgeTop, calendar_text::excludedBadge.current(), colours.textSecondary,
                          colours.surfaceMuted);

            // Builds, for example, "Food · lunch  12:30". A missing or empty memo drops the dot as
            // well, giving "Food  12:30". The time is in the local time zone.
            QString detail = CategoryService::getNameSync(expense.categoryId);
            const QString memo = inlineMemo(expense.memo.value_or(QString()));
            if (!memo.isEmpty()) detail += QStringLiteral(" · ") + memo;
            detail += QStringLiteral("  ") + QDateTime::fromMSecsSinceEpoch(expense.date).toString(QStringLiteral("HH:mm"));
            setFont(*painter, 12);
            painter->setPen(colours.textSecondary);
            drawElided(*painter, secondLine, detail);

            setFont(*painter, 14, QFont::DemiBold);
            painter->setPen(strong);
            // The stored amount is rounded to a whole number before formatting, with halves going
            // away from zero: 2.5 becomes 3 and -2.5 becomes -3.
            painter->drawText(amountArea, Qt::AlignRight | Qt::AlignVCenter, _formatter->format(roundHalfAwayFromZero(expense.amount)));
            break;
        }
        case CalendarDayListModel::RowKind::income: {
            const Income& income = model->incomeAt(index.row());
            const QString category = model->incomeCategoryName(income);
            drawTile(*painter, row, QStringLiteral("payments"));
            const QString source = income.source.value_or(QString());
            setFont(*painter, 14, QFont::DemiBold);
            painter->setPen(colours.textPrimary);
            // An income without a source shows its category here, and so on both lines, instead of
            // leaving the first line blank.
            drawElided(*painter, firstLine, source.isEmpty() ? category : source);
            setFont(*painter, 12);
            painter->setPen(colours.textSecondary);
            drawElided(*painter, secondLine, category);
            setFont(*painter, 14, QFont::DemiBold);
            painter->setPen(AppColors::primary);
            painter->drawText(amountArea, Qt::AlignRight | Qt::AlignVCenter,
                              QStringLiteral("+") + _formatter->format(roundHalfAwayFromZero(income.amount)));
            break;
        }
    }
    painter->restore();
}

}  // namespace quillet

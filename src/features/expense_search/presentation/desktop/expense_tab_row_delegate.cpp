/*
 * Lays out and paints one row of the found expenses straight with the painter.
 * ExpenseTabColumns::of turns a row rectangle into cell rectangles, and paint fills them from the
 * Expense that the model gives for the index. A row is kRowHeight of cells plus, when the image
 * strips ask for extra height, a strip below; sizeHint, imageStripArea and paint all rely on that
 * split, so they must change together. The formatter, the payment methods and the strips may be
 * unset, and the parts that need them are then left out.
 */
#include "features/expense_search/presentation/desktop/expense_tab_row_delegate.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "core/text/inline_memo.h"
#include "features/expense_search/presentation/expense_tab_rows_model.h"
#include "features/expense_image/presentation/widgets/expense_list_image_strips.h"
#include "l10n/app_language.h"
#include "services/category_service.h"
#include "theme/app_colors.h"
#include "widgets/row_painting.h"
#include "widgets/category_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>

namespace quillet {

namespace {

const QColor kInstallment(0x21, 0x96, 0xF3);
const QColor kFixed(0xFF, 0x98, 0x00);

using row_painting::drawBadge;
using row_painting::drawElided;
using row_painting::withAlpha;

}  // namespace

// Works inwards from both ends: check, date and icon advance x from the left, trailing and amount
// pull in from the right, and the text columns share what remains. QRect::right() is the last
// pixel inside, hence the + 1 when a width is counted back from it. A wide row 800 across from 0
// has x = 156 after the icon and the amount at 674, so rest is 510 and share 127: main takes 156
// to 409, category starts at 418 and memo at 545, each 119 wide.
ExpenseTabColumns ExpenseTabColumns::of(const QRect& row, bool compact, bool selectionMode, int trailingWidth) {
    ExpenseTabColumns columns;
    int x = row.left() + 16;
    int right = row.right() - 16;
    if (trailingWidth > 0) {
        columns.trailing = QRect(right - trailingWidth + 1, row.top(), trailingWidth, row.height());
        right -= trailingWidth;
    }
    const int top = row.top();
    const int height = row.height();
    if (selectionMode) {
        columns.check = QRect(x, top, 40, height);
        x += 40;
    }
    columns.date = QRect(x, top, compact ? 68 : 100, height);
    x += columns.date.width();
    columns.icon = QRect(x, top, compact ? 36 : 40, height);
    x += columns.icon.width();
    const int amountWidth = compact ? 88 : 110;
    columns.amount = QRect(right - amountWidth + 1, top, amountWidth, height);
    // The 8 is the gap before the amount. A row too narrow for its fixed columns gives 0 here, so
    // main never gets a negative width.
    const int rest = std::max(0, columns.amount.left() - x - 8);
    const int shares = compact ? 2 : 4;
    const int share = rest / shares;
    columns.main = QRect(x, top, compact ? rest : 2 * share, height);
    if (!compact) {
        columns.category = QRect(x + 2 * share + 8, top, share - 8, height);
        columns.memo = QRect(x + 3 * share + 8, top, share - 8, height);
    }
    return columns;
}

QSize ExpenseTabRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ExpenseTabRowsModel*>(index.model());
    // The extra height granted here is what paint later tests to decide whether the row has a
    // strip.
    const int strip = _strips && model ? _strips->extraHeight(model->expenseAt(index.row())) : 0;
    return {option.rect.width(), kRowHeight + strip};
}

QRect ExpenseTabRowDelegate::imageStripArea(const QRect& row) const {
    const int inset = _compact ? kStripInsetCompact : kStripInsetWide;
    // Outside selection mode the strip starts 8 pixels left of the store: 112 against 120 when
    // compact, 148 against 156 when wide.
    return QRect(row.left() + inset, row.top() + kRowHeight, std::max(0, row.width() - inset), row.height() - kRowHeight);
}

void ExpenseTabRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ExpenseTabRowsModel*>(index.model());
    // The row is read through the model's own methods, so an index from another model, a proxy
    // included, paints nothing.
    if (!model) return;
    const Expense& expense = model->expenseAt(index.row());
    const AppColors& colors = AppColors::of(option.widget);
    const bool selected = index.data(ExpenseTabRowsModel::SelectedRole).toBool();
    QPainter& p = *painter;
    // The painter is shared with the other rows; save and restore keep this row's pen, brush and
    // font from reaching them.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect whole = option.rect;
    // Selection wins over hover, so a selected row under the mouse keeps the stronger tint.
    if (selected) p.fillRect(whole, withAlpha(AppColors::primary, 0.08));
    else if (option.state & QStyle::State_MouseOver) p.fillRect(whole, withAlpha(AppColors::primary, 0.04));
    p.setPen(colors.dividerLight);
    p.drawLine(whole.bottomLeft(), whole.bottomRight());
    if (_strips && whole.height() > kRowHeight) _strips->paint(p, imageStripArea(whole), expense, 0);
    // From here on the cells use just the top kRowHeight pixels; centring on the whole rectangle
    // would push them down into the strip.
    const QRect row(whole.topLeft(), QSize(whole.width(), kRowHeight));

    const ExpenseTabColumns columns = ExpenseTabColumns::of(row, _compact, model->selectionMode());
    // The check cell is empty outside selection mode, which makes this the test for the mode as
    // well.
    if (!columns.check.isEmpty()) {
        const QRect box(columns.check.left() + 4, columns.check.center().y() - 8, 16, 16);
        p.setPen(selected ? AppColors::primary : colors.borderStrong);
        p.setBrush(selected ? AppColors::primary : Qt::transparent);
        p.drawRoundedRect(box, 3, 3);
        if (selected) {
            p.setPen(QPen(Qt::white, 2));
            p.drawPolyline(QPolygon({box.topLeft() + QPoint(4, 8), box.topLeft() + QPoint(7, 11), box.topLeft() + QPoint(12, 5)}));
        }
    }

    const QDateTime when = QDateTime::fromMSecsSinceEpoch(expense.date);
    const int middle = row.center().y();
    row_painting::setFont(p, 13);
    p.setPen(colors.textPrimary);
    drawElided(p, QRect(columns.date.left(), middle - 18, columns.date.width() - 4, 18),
               expenseTabDateLabel(when.date(), _today, _compact));
    row_painting::setFont(p, 11);
    p.setPen(colors.textSecondary);
    p.drawText(QRect(columns.date.left(), middle + 1, columns.date.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
               when.toString(QStringLiteral("HH:mm")));

    const QRect tile(columns.icon.left(), middle - 16, 32, 32);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 8, 8);
    p.fillPath(tilePath, withAlpha(AppColors::primary, 0.10));
    CategoryIcon::paintGlyph(p, tile, CategoryService::getEmojiSync(expense.categoryId), 18);

    const QString categoryName = CategoryService::getNameSync(expense.categoryId);
    const QString memo = expense.memo ? inlineMemo(*expense.memo) : QString();
    const bool hasBadges = expense.isInstallment || expense.isFixedExpense || expense.isExcludedFromBudget;
    // Centres the block of lines on the middle. Wide without badges it is one 18 pixel line,
    // starting 9 above; compact adds a 16 pixel line, so it starts 17 above. Badges raise the
    // start by 13 more to make room below the text.
    int lineTop = middle - (hasBadges ? 22 : 9) - (_compact ? 8 : 0);
    row_painting::setFont(p, 13, QFont::Medium);
    p.setPen(colors.textPrimary);
    drawElided(p, QRect(columns.main.left(), lineTop, columns.main.width(), 18), expense.store);
    lineTop += 18;
    if (_compact) {
        row_painting::setFont(p, 11);
        p.setPen(colors.textSecondary);
        drawElided(p, QRect(columns.main.left(), lineTop, columns.main.width(), 16),
                   memo.isEmpty() ? categoryName : categoryName + QStringLiteral(" · ") + memo);
        lineTop += 16;
    }
    if (hasBadges) {
        int x = columns.main.left();
        const int y = lineTop + 2;
        // drawBadge returns where the next badge starts, so a missing badge leaves no gap.
        if (expense.isInstallment)
            x = drawBadge(p, x, y, expenseTabInstallmentBadge(expense), kInstallment, withAlpha(kInstallment, 0.15));
        if (expense.isFixedExpense)
            x = drawBadge(p, x, y, tr3(QStringLiteral("고정"), QStringLiteral("固定"), QStringLiteral("Fixed")), kFixed,
                          withAlpha(kFixed, 0.15));
        if (expense.isExcludedFromBudget)
            drawBadge(p, x, y, tr3(QStringLiteral("지출제외"), QStringLiteral("支出除外"), QStringLiteral("Exclude from total")),
                      colors.textSecondary, withAlpha(colors.textSecondary, 0.08));
    }

    if (!_compact) {
        row_painting::setFont(p, 12);
        p.setPen(colors.textSecondary);
        drawElided(p, columns.category, categoryName);
        const std::optional<QString> method = _paymentMethods ? _paymentMethods->displayName(expense.paymentMethodId) : std::nullopt;
        // Joining just the parts that exist avoids a stray separator when the method or the memo
        // is missing.
        QStringList parts;
        if (method && !method->isEmpty()) parts << *method;
        if (!memo.isEmpty()) parts << memo;
        drawElided(p, columns.memo, parts.join(QStringLiteral(" · ")));
    }

    row_painting::setFont(p, 14, QFont::DemiBold);
    p.setPen(expense.isExcludedFromBudget ? colors.textSecondary : colors.textPrimary);
    if (_formatter) drawElided(p, columns.amount, _formatter->format(roundHalfAwayFromZero(expense.amount)), Qt::AlignRight | Qt::AlignVCenter);
    p.restore();
}

}  // namespace quillet

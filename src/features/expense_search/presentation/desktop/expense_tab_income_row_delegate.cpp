/*
 * Paints an income row directly from the record the model returns, without going through item data
 * roles. ExpenseTabColumns gets the same arguments for painting and for deleteButtonRect(), so the
 * drawn glyph and the reported button area agree. Formatter, compact flag, today's date and
 * category lookup are set from outside; paint() only reads them and copes with a missing formatter
 * or lookup.
 */
#include "features/expense_search/presentation/desktop/expense_tab_income_row_delegate.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "core/text/inline_memo.h"
#include "features/expense_search/presentation/desktop/expense_tab_row_delegate.h"
#include "features/expense_search/presentation/expense_tab_income_rows_model.h"
#include "theme/app_colors.h"
#include "widgets/row_painting.h"
#include "theme/icon_font.h"
#include "widgets/category_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace quillet {

using row_painting::drawElided;

// The height does not depend on the record, so layout never has to read one.
QSize ExpenseTabIncomeRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

QRect ExpenseTabIncomeRowDelegate::deleteButtonRect(const QRect& row) const {
    return ExpenseTabColumns::of(row, _compact, false, kDeleteWidth).trailing;
}

void ExpenseTabIncomeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    // Any other model, a proxy included, fails the cast and its rows stay blank.
    const auto* model = qobject_cast<const ExpenseTabIncomeRowsModel*>(index.model());
    if (!model) return;
    const Income& income = model->incomeAt(index.row());
    const AppColors& colors = AppColors::of(option.widget);
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = AppColors::primary;
        hover.setAlphaF(0.04);
        p.fillRect(row, hover);
    }
    // bottomLeft() lies inside the rectangle: for a row from y 0 with height 56 the divider is at
    // y 55.
    p.setPen(colors.dividerLight);
    p.drawLine(row.bottomLeft(), row.bottomRight());

    const ExpenseTabColumns columns = ExpenseTabColumns::of(row, _compact, false, kDeleteWidth);
    // Calling an empty std::function throws, hence the test before the call.
    const QString categoryName = _categoryName ? _categoryName(income) : QString();
    row_painting::setFont(p, 13);
    p.setPen(colors.textSecondary);
    drawElided(p, columns.date, incomeTabDateLabel(income.dateTime().date(), _today));

    // With that same row, center().y() is 27, so the tile covers y 11 to 42.
    const QRect tile(columns.icon.left(), row.center().y() - 16, 32, 32);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 8, 8);
    QColor tint = AppColors::primary;
    tint.setAlphaF(0.10);
    p.fillPath(tilePath, tint);
    CategoryIcon::paintGlyph(p, tile, QStringLiteral("payments"), 18);

    // A missing source and an empty one are treated alike. A wide row then shows the category name
    // twice, here and in its own column.
    const QString source = income.source.value_or(QString());
    row_painting::setFont(p, 14, QFont::Medium);
    p.setPen(colors.textPrimary);
    drawElided(p, columns.main, source.isEmpty() ? categoryName : source);
    if (!_compact) {
        row_painting::setFont(p, 13);
        p.setPen(colors.textSecondary);
        drawElided(p, columns.category, categoryName);
        drawElided(p, columns.memo, income.memo ? inlineMemo(*income.memo) : QString());
    }

    row_painting::setFont(p, 14, QFont::DemiBold);
    p.setPen(AppColors::primary);
    // Without a formatter the amount stays blank while the rest of the row is still drawn.
    if (_formatter)
        drawElided(p, columns.amount, QStringLiteral("+") + _formatter->format(roundHalfAwayFromZero(income.amount)),
                   Qt::AlignRight | Qt::AlignVCenter);
    const QRect button = deleteButtonRect(row);
    const QRect glyph(button.center().x() - 9, button.center().y() - 9, 18, 18);
    IconFont::icon(QStringLiteral("delete"), colors.textSecondary, 18).paint(&p, glyph);
    p.restore();
}

}  // namespace quillet

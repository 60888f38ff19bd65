/*
 * Measures and draws the rows of the search results: day headers, expenses and incomes. sizeHint()
 * and paint() both take the row's kind from the model and have to agree on its height, so they
 * share the same height constants. A flat row shows its own date, while a grouped one leaves that
 * to the day header above it. Names, icons and the money format come from _lookups, with a
 * fallback where a lookup is missing.
 */
#include "features/expense_search/presentation/desktop/expense_search_delegate.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "features/expense_search/domain/expense_search_labels.h"
#include "features/expense_search/domain/ledger_search_source.h"
#include "features/expense_search/presentation/expense_search_results_model.h"
#include "features/expense_image/presentation/widgets/expense_list_image_strips.h"
#include "features/expense/presentation/widgets/expense_list_item.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/category_icon.h"

#include <QPainter>

namespace quillet {

namespace {

const QColor kIncomeGreen(0x22, 0xC5, 0x5E);
const QColor kAccent(0x00, 0xB4, 0xB4);

// Works on its own copy and replaces the alpha instead of scaling it, so an already translucent
// colour does not get fainter still.
QColor withOpacity(QColor colour, qreal opacity) {
    colour.setAlphaF(opacity);
    return colour;
}

}  // namespace

QSize ExpenseSearchDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ExpenseSearchResultsModel*>(index.model());
    const int width = option.rect.width();
    // With another kind of model the row gets a plain height here, and paint() leaves it blank.
    if (!model) return {width, kFlatRowHeight};
    const auto& entry = model->entryAt(index.row());
    if (entry.kind == ExpenseSearchResultsModel::Kind::dayHeader) return {width, kHeaderHeight};
    if (entry.kind == ExpenseSearchResultsModel::Kind::expense) {
        // Images add height below the expense's text. Without a strip helper the extra is 0 and
        // the row keeps its base height.
        const int strip = _lookups.imageStrips ? _lookups.imageStrips->extraHeight(*model->expenseAt(index.row())) : 0;
        return {width, (entry.flat ? kFlatRowHeight : kExpenseRowHeight) + strip};
    }
    return {width, kFlatRowHeight};
}

QRect ExpenseSearchDelegate::imageStripArea(const QRect& rowRect, bool flat) {
    // The strip is whatever the row has below its base height, so it follows from the height
    // sizeHint() gave. A row 40 pixels taller than its base yields a strip of 40; a row of exactly
    // the base height yields an empty one.
    return rowRect.adjusted(0, flat ? kFlatRowHeight : kExpenseRowHeight, 0, 0);
}

QString ExpenseSearchDelegate::categoryNameOf(const QString& id) const {
    if (_lookups.source)
        if (auto name = _lookups.source->categoryName(id)) return *name;
    // An unknown category shows its id, so the row is never left without a label.
    return id;
}

QString ExpenseSearchDelegate::categoryIconOf(const QString& id) const {
    if (_lookups.source)
        if (auto icon = _lookups.source->categoryEmoji(id)) return *icon;
    return QStringLiteral("category");
}

void ExpenseSearchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ExpenseSearchResultsModel*>(index.model());
    if (!model) return;
    const AppColors& colors = AppColors::of(option.widget);
    const auto& entry = model->entryAt(index.row());
    // The helpers change font, pen, brush and render hints on the shared painter. There is no
    // return before the matching restore(), so nothing leaks into the next row.
    painter->save();
    // Drawn first so that it lies behind the content; it also covers the image strip. Headers do
    // not react to the mouse.
    if (option.state & QStyle::State_MouseOver && entry.kind != ExpenseSearchResultsModel::Kind::dayHeader)
        painter->fillRect(option.rect, colors.surfaceMuted);
    switch (entry.kind) {
        case ExpenseSearchResultsModel::Kind::dayHeader: paintHeader(*painter, option.rect, entry.day, option.widget); break;
        case ExpenseSearchResultsModel::Kind::expense: {
            const Expense& expense = *model->expenseAt(index.row());
            const QRect strip = imageStripArea(option.rect, entry.flat);
            // Cuts the strip off the bottom, so the text is centred in the base height and not in
            // the whole row.
            const QRect content = option.rect.adjusted(0, 0, 0, -strip.height());
            if (_lookups.imageStrips) _lookups.imageStrips->paint(*painter, strip, expense, kImageStripInset);
            if (entry.flat) {
                paintFlatExpense(*painter, content, expense, option.widget);
            } else {
                // Only a shared ledger passes a name and icon from its source. On the personal
                // ledger both stay empty.
                std::optional<QString> name;
                std::optional<QString> icon;
                if (_lookups.sharedLedger) {
                    name = categoryNameOf(expense.categoryId);
                    icon = categoryIconOf(expense.categoryId);
                }
                paintExpenseRow(*painter, content,
                                ExpenseRowContent::of(expense, _lookups.currencySymbol, name, icon, _lookups.paymentMethods),
                                colors);
            }
            break;
        }
        case ExpenseSearchResultsModel::Kind::income:
            paintIncome(*painter, option.rect, *model->incomeAt(index.row()), entry.flat, option.widget);
            break;
    }
    painter->restore();
}

void ExpenseSearchDelegate::paintHeader(QPainter& painter, const QRect& area, const QDate& day, const QWidget* widget) const {
    const AppColors& colors = AppColors::of(widget);
    // A factor of 104 divides the brightness by 1.04: a white background would go from 255 to
    // about 245, just enough to set the header apart.
    painter.fillRect(area, colors.background.darker(104));
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(colors.textSecondary);
    painter.drawText(area.adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, search::dayHeaderLabel(day, _lookups.today));
}

// Lays the row out from both ends: date and icon tile from the left, the amount from the right.
// Store and category share the width left between them, one above the other.
void ExpenseSearchDelegate::paintFlatExpense(QPainter& painter, const QRect& area, const Expense& expense,
                                             const QWidget* widget) const {
    const AppColors& colors = AppColors::of(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // Expenses excluded from the budget are drawn faded: the text through translucent colours, the
    // tile through the painter's opacity.
    const bool dim = expense.isExcludedFromBudget;
    const QColor strong = dim ? withOpacity(colors.textPrimary, 0.30) : colors.textPrimary;
    const QColor weak = dim ? withOpacity(colors.textSecondary, 0.25) : colors.textSecondary;
    const QRect inner = area.adjusted(16, 8, -16, -8);
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(expense.date);

    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(weak);
    const QRect dateColumn(inner.left(), inner.top(), 44, inner.height());
    // The hour is not padded but the minute is, as in 9:05.
    painter.drawText(dateColumn, Qt::AlignCenter,
                     search::shortDateLabel(when.date(), _lookups.today) + QLatin1Char('\n') +
                         QStringLiteral("%1:%2").arg(when.time().hour()).arg(when.time().minute(), 2, 10, QLatin1Char('0')));

    // QRect::right() is the last pixel inside, while QRectF::right() is left plus width. In a row
    // starting at 0 the date column covers 16 to 59, the tile starts at 67 and ends at 103, and
    // the text below starts at 115.
    const QRectF tile(dateColumn.right() + 8, inner.center().y() - 18, 36, 36);
    painter.setOpacity(dim ? 0.35 : 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(kAccent, 0.12));
    painter.drawRoundedRect(tile, 10, 10);
    CategoryIcon::paintGlyph(painter, tile, categoryIconOf(expense.categoryId), 18);
    // Reset before any text is drawn, or faded text would lose opacity twice.
    painter.setOpacity(1.0);

    // Without a formatter the bare rounded number is drawn, so the amount does not disappear.
    const QString amount = _lookups.formatter ? _lookups.formatter->format(roundHalfAwayFromZero(expense.amount))
                                              : QString::number(roundHalfAwayFromZero(expense.amount));
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    // Measured with the font just set. The store and category must give way to this width, so the
    // amount is never shortened.
    const int amountWidth = painter.fontMetrics().horizontalAdvance(amount);
    painter.setPen(strong);
    painter.drawText(QRect(inner.right() - amountWidth, inner.top(), amountWidth, inner.height()), Qt::AlignRight | Qt::AlignVCenter, amount);

    const int textLeft = int(tile.right()) + 12;
    // In a row 360 wide with an amount of 80 this leaves 343 - 80 - 12 - 115 = 136. At 200 wide
    // the sum is -24, which is raised to 0 so that no box gets a negative width.
    const int textWidth = std::max(0, inner.right() - amountWidth - 12 - textLeft);
    font.setPixelSize(15);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    // The pen is still the amount's, so store and amount fade together.
    painter.drawText(QRect(textLeft, inner.top(), textWidth, inner.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(expense.store, Qt::ElideRight, textWidth));
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(weak);
    QString line = categoryNameOf(expense.categoryId);
    const QRect lineBox(textLeft, inner.top() + inner.height() / 2, textWidth, inner.height() / 2);
    painter.drawText(lineBox, Qt::AlignLeft | Qt::AlignVCenter, painter.fontMetrics().elidedText(line, Qt::ElideRight, textWidth));
    if (dim) {
        const QString badge = tr3(QStringLiteral("지출제외"), QStringLiteral("支出除外"), QStringLiteral("Exclude from total"));
        // Places the badge 6 pixels after the category as drawn, which for a shortened name is the
        // full textWidth. It has to be measured before the font shrinks to 10.
        const int x = textLeft + std::min(textWidth, painter.fontMetrics().horizontalAdvance(line)) + 6;
        font.setPixelSize(10);
        painter.setFont(font);
        const int w = painter.fontMetrics().horizontalAdvance(badge) + 8;
        // The badge is dropped if it would run past the text column. With that column at 115 to
        // 250, a category 40 wide puts a badge of 60 at 161 to 221, which fits; a shortened
        // category puts it at 257, so only the fading marks the row.
        if (x + w <= lineBox.right()) {
            const QRect box(x, lineBox.center().y() - 8, w, 16);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xE5, 0xE7, 0xEB));
            painter.drawRoundedRect(box, 4, 4);
            painter.setPen(QColor(0x6B, 0x72, 0x80));
            painter.drawText(box, Qt::AlignCenter, badge);
        }
    }
}

// Same layout from both ends as the flat expense row, but the date column is optional. Without it
// the tile and the text move left into its place.
void ExpenseSearchDelegate::paintIncome(QPainter& painter, const QRect& area, const Income& income, bool withDate,
                                        const QWidget* widget) const {
    const AppColors& colors = AppColors::of(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect inner = area.adjusted(16, 8, -16, -8);
    int left = inner.left();
    QFont font = painter.font();
    if (withDate) {
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(colors.textSecondary);
        painter.drawText(QRect(left, inner.top(), 44, inner.height()), Qt::AlignCenter,
                         search::shortDateLabel(income.dateTime().date(), _lookups.today));
        // The 44 of the date column plus a gap of 8.
        left += 52;
    }
    const QRectF tile(left, inner.center().y() - 18, 36, 36);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(kIncomeGreen, 0.14));
    painter.drawRoundedRect(tile, 10, 10);
    CategoryIcon::paintGlyph(painter, tile, QStringLiteral("payments"), 18);

    // The name is looked for in three places: the shared ledger's source, then the income category
    // names, then the word for "Other". An empty result at one step leads to the next, so the row
    // has a title even without a category.
    QString categoryName;
    if (_lookups.sharedLedger && _lookups.source)
        categoryName = _lookups.source->incomeCategoryName(income.categoryId).value_or(QString());
    if (categoryName.isEmpty() && income.categoryId)
        categoryName = _lookups.incomeCategoryNames.value(*income.categoryId);
    if (categoryName.isEmpty()) categoryName = tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other"));
    // Trimmed so that a source of only spaces counts as none and does not give a blank title.
    const QString source = income.source.value_or(QString()).trimmed();

    const qint64 rounded = roundHalfAwayFromZero(income.amount);
    // The sign is joined on before measuring, so amountWidth includes it.
    const QString amount = QStringLiteral("+") + (_lookups.formatter ? _lookups.formatter->format(rounded) : QString::number(rounded));
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const int amountWidth = painter.fontMetrics().horizontalAdvance(amount);
    painter.setPen(kIncomeGreen);
    painter.drawText(QRect(inner.right() - amountWidth, inner.top(), amountWidth, inner.height()), Qt::AlignRight | Qt::AlignVCenter, amount);

    const int textLeft = int(tile.right()) + 12;
    const int textWidth = std::max(0, inner.right() - amountWidth - 12 - textLeft);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(colors.textPrimary);
    // With a source, the source is the title and the category goes below it. Without one, the
    // category is the title and takes the full height, so it sits centred.
    const QString title = source.isEmpty() ? categoryName : source;
    const QRect titleBox = source.isEmpty() ? QRect(textLeft, inner.top(), textWidth, inner.height())
                                            : QRect(textLeft, inner.top(), textWidth, inner.height() / 2);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, painter.fontMetrics().elidedText(title, Qt::ElideRight, textWidth));
    // The category is drawn here only if it is not already the title.
    if (!source.isEmpty()) {
        font.setPixelSize(12);
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        painter.setPen(colors.textSecondary);
        painter.drawText(QRect(textLeft, inner.top() + inner.height() / 2, textWidth, inner.height() / 2),
                         Qt::AlignLeft | Qt::AlignVCenter, painter.fontMetrics().elidedText(categoryName, Qt::ElideRight, textWidth));
    }
}

}  // namespace quillet

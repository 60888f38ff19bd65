/*
 * Builds a ranked list of spending categories, or a single notice when there are none, entirely in
 * the constructor. The list arrives already in rank order: nothing here sorts or trims it, and
 * position alone decides each rank. The constructor adds the heading and the bordered frame, then
 * calls buildRow once per category and keeps the rows in the same order. No method changes the
 * card afterwards, so new data needs a new card.
 */
#include "features/stats/presentation/widgets/top_categories_card.h"

#include "core/currency/currency_config.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "theme/summary_card_colors.h"
#include "widgets/category_icon.h"
#include "widgets/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace quillet {

namespace {

// The circular rank badge: the number in the rank's colour on a light tint of it.
class CategoryRankBadge : public QWidget {
public:
    CategoryRankBadge(int rank, QWidget* parent) : QWidget(parent), _rank(rank) {
        setObjectName(QStringLiteral("top_category_rank"));
        setFixedSize(28, 28);
        // The number is painted rather than held in a label, so the property and the accessible
        // name are what expose the colour and the rank from outside.
        setProperty("rankColour", SummaryCardColors::rankColor(rank));
        setAccessibleName(QString::number(rank));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = SummaryCardColors::rankColor(_rank);
        // A copy takes the transparency, because the number drawn over the disc needs the same
        // colour at its full strength.
        QColor tint = colour;
        tint.setAlphaF(0.15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(rect());
        QFont number = font();
        number.setPixelSize(13);
        number.setBold(true);
        painter.setFont(number);
        painter.setPen(colour);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(_rank));
    }

private:
    int _rank;
};

// The object name in the selector keeps the border on the card itself. QLabel is a QFrame too, so
// a bare QFrame rule would also frame the labels inside.
QString topCategoriesCardStyle(const QString& objectName, const AppColors& colours) {
    return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
        .arg(objectName, cssColour(colours.surface), cssColour(colours.border));
}

}  // namespace

QString TopCategoriesCard::headingText(int count) {
    return tr3(QStringLiteral("지출 카테고리 TOP ") + QString::number(count), QStringLiteral("支出カテゴリー TOP ") + QString::number(count),
               QStringLiteral("Top ") + QString::number(count) + QStringLiteral(" Spending Categories"));
}

// Expects a value already in percent: 33.333 gives "33.3%", while a fraction such as 0.42 would
// give "0.4%". QString::number ignores the locale, so the decimal mark is a point in every
// language.
QString TopCategoriesCard::shareText(double percentage) { return QString::number(percentage, 'f', 1) + QLatin1Char('%'); }

TopCategoriesCard::TopCategoriesCard(QList<CategorySummary> categories, QString currencySymbol, QString locale, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("top_categories_card"));
    // Colours are looked up through the parent when there is one, and are then written into style
    // sheets as fixed text.
    const AppColors& colours = AppColors::of(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Without categories the notice is the whole widget: the early return leaves the heading null
    // and the row list empty, so callers must check heading() before using it.
    if (categories.isEmpty()) {
        auto* empty = new QFrame(this);
        empty->setObjectName(QStringLiteral("top_categories_empty"));
        empty->setStyleSheet(topCategoriesCardStyle(empty->objectName(), colours));
        auto* inside = new QVBoxLayout(empty);
        inside->setContentsMargins(24, 32, 24, 32);
        inside->setSpacing(12);
        auto* icon = new QLabel(IconFont::glyph(QStringLiteral("category")), empty);
        icon->setFont(IconFont::font(40));
        icon->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColour(colours.textHint)));
        inside->addWidget(icon, 0, Qt::AlignHCenter);
        inside->addWidget(colouredLine(tr3(QStringLiteral("이번 주 지출 내역이 없어요"), QStringLiteral("今週の支出履歴がありません"),
                                           QStringLiteral("No expenses this week")),
                                       QStringLiteral("top_categories_empty_text"), empty, 14, QFont::Normal, colours.textSecondary),
                          0, Qt::AlignHCenter);
        column->addWidget(empty);
        _empty = empty;
        return;
    }

    // The heading counts the categories actually passed in, so a week with two of them reads "Top
    // 2 Spending Categories".
    _heading = colouredLine(headingText(int(categories.size())), QStringLiteral("top_categories_heading"), this, 17, QFont::Bold,
                            colours.textPrimary);
    column->addWidget(_heading);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("top_categories_rows"));
    card->setStyleSheet(topCategoriesCardStyle(card->objectName(), colours));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    for (int i = 0; i < categories.size(); ++i) {
        // Dividers go between rows only, so three rows get two dividers. They are not added to
        // _rows, which keeps index i matched to rank i + 1.
        if (i > 0) {
            auto* divider = new QFrame(card);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColour(colours.divider)));
            rows->addWidget(divider);
        }
        QWidget* row = buildRow(categories.at(i), i + 1, currencySymbol, locale, card);
        rows->addWidget(row);
        _rows << row;
    }
    column->addWidget(card);
}

// Makes one row, left to right: badge, icon, name above share, amount. The rank also goes into the
// object name, so the first row is "top_category_row_1". The row belongs to the given parent; the
// caller places it in a layout.
QWidget* TopCategoriesCard::buildRow(const CategorySummary& category, int rank, const QString& symbol, const QString& locale,
                                     QWidget* parent) {
    const AppColors& colours = AppColors::of(this);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("top_category_row_%1").arg(rank));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(12);
    line->addWidget(new CategoryRankBadge(rank, row), 0, Qt::AlignVCenter);
    line->addWidget(new CategoryIcon(category.emoji, 20, true, 36, 10, row), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(colouredLine(category.categoryName, QStringLiteral("top_category_name"), row, 15, QFont::DemiBold,
                                  colours.textPrimary));
    texts->addWidget(colouredLine(shareText(category.percentage), QStringLiteral("top_category_share"), row, 12, QFont::Normal,
                                  colours.textSecondary));
    // Only the text column stretches, which takes up the spare width and pushes the amounts to the
    // right edge.
    line->addLayout(texts, 1);
    line->addWidget(colouredLine(CurrencyConfig::attachSymbol(QLocale(locale).toString(category.amount), symbol),
                                 QStringLiteral("top_category_amount"), row, 15, QFont::Bold, colours.textPrimary),
                    0, Qt::AlignVCenter);
    return row;
}

}  // namespace quillet

#pragma once

#include "features/stats/domain/weekly_summary_entity.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace quillet {

// The week's top spending categories: a heading and a bordered card with a
// ranked row per category (a gold, silver, bronze or grey rank badge, the
// icon, the name with its share and the amount), or, for a week without
// spending, a card that says so.
class TopCategoriesCard : public QWidget {
public:
    // `currencySymbol` is "$", "円" or "원"; `locale` the currency's ("ko_KR", ...).
    TopCategoriesCard(QList<CategorySummary> categories, QString currencySymbol, QString locale, QWidget* parent = nullptr);

    QLabel* heading() const { return _heading; }  // none for the empty card
    QWidget* emptyCard() const { return _empty; }  // none when there are rows
    // The rows in order, named "top_category_row_<rank>".
    QList<QWidget*> rows() const { return _rows; }

    // "지출 카테고리 TOP 3", "支出カテゴリー TOP 3", "Top 3 Spending Categories".
    static QString headingText(int count);
    // "42.5%".
    static QString shareText(double percentage);

private:
    QWidget* buildRow(const CategorySummary& category, int rank, const QString& symbol, const QString& locale, QWidget* parent);

    QLabel* _heading = nullptr;
    QWidget* _empty = nullptr;
    QList<QWidget*> _rows;
};

}  // namespace quillet

#pragma once

#include "features/stats/domain/monthly_review_entity.h"

#include <QColor>
#include <QWidget>

#include <memory>

namespace quillet {

class CurrencyFormatter;

// The cycle's categories as one share bar and up to six rows (dot, name,
// bar, amount, share), painted from the list it was given; a repaint reads
// nothing.
class CategoryShareChart : public QWidget {
public:
    static constexpr int kMaxRows = 6;
    static constexpr double kSegmentThreshold = 0.02;

    CategoryShareChart(std::shared_ptr<const CurrencyFormatter> formatter, QWidget* parent = nullptr);

    void setCategories(QList<CategorySpending> categories);
    // Paints the same rows in another currency.
    void setFormatter(std::shared_ptr<const CurrencyFormatter> formatter);
    // The sum over every category, also those without a row.
    qint64 total() const { return _total; }
    // The share of each of the first six rows (amount ÷ total; 0 below a total of 1).
    QList<double> shares() const;
    // The rows that have a segment in the bar (a share of at least 2 %).
    QList<int> segmentRows() const;
    static QColor colourAt(int position);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return sizeHint().height(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const CurrencyFormatter> _formatter;
    QList<CategorySpending> _categories;
    qint64 _total = 0;
};

}  // namespace quillet

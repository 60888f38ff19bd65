#pragma once

#include "features/stats/domain/monthly_review_entity.h"
#include "features/stats/presentation/widgets/category_pie_chart_painter.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace quillet {

class CategoryPieCompareToggleChip;
class CurrencyFormatter;

// A period's spending (or income) by category: a donut with leader-line
// labels and a legend row per slice with the amount and share, or, in
// compare mode, the amount against the previous month with a coloured
// difference. The first four categories get a slice each; the rest share
// one grey slice. Nothing at all (no space) without categories.
class CategoryPieChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOwnSlices = 4;
    static constexpr int kDonutHeight = 280;
    static inline const QColor kRestColour = QColor::fromRgba(0xFF9CA3AF);

    struct Options {
        QList<CategorySpending> categories;
        std::function<void(const CategorySpending&)> onCategoryTap;
        std::function<void(const QList<CategorySpending>&)> onOtherTap;
        std::optional<QMap<QString, qint64>> previousAmounts;
        bool isCompareMode = false;
        std::function<void(bool)> onCompareToggle;
        std::optional<QString> title;
        bool isIncome = false;
    };

    CategoryPieChart(std::shared_ptr<const CurrencyFormatter> formatter, Options options, QWidget* parent = nullptr);

    // New data from the host; a change of compare mode cross-fades the rows.
    void setOptions(Options options);
    const Options& options() const { return _options; }

    // What every build derives.
    const QList<CategorySpending>& top() const { return _top; }
    const QList<CategorySpending>& rest() const { return _rest; }
    const QStringList& labels() const { return _labels; }
    const QList<double>& shares() const { return _shares; }
    const QList<QColor>& colours() const { return _colours; }
    const QList<qint64>& amounts() const { return _amounts; }
    bool isCompareAvailable() const;
    bool isShowingCompare() const { return _options.isCompareMode && isCompareAvailable(); }
    static QColor paletteColour(int position);

    // The legend row of index i.
    QString rowLabel(int index) const;
    QString shareText(int index) const;  // "12.3%"
    qint64 previousAmount(int index) const;
    QString differenceText(int index) const;
    QColor differenceColour(int index) const;
    QRect rowRect(int index) const;
    QRect donutRect() const;
    CategoryPieCompareToggleChip* compareToggle() const { return _toggle; }
    CategoryPieDonutPainter donutPainter() const;
    // The donut repaints only when the painter says so.
    int donutPaints() const { return _donutPaints; }
    double compareProgress() const { return _compareProgress; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void derive();
    int headingHeight() const;
    int rowHeight() const;
    int contentLeft() const;
    int contentWidth() const;
    QColor mutedText() const;
    void paintRow(QPainter& painter, int index);
    void paintValueColumn(QPainter& painter, int index, const QRect& area, bool compare, double opacity);
    void placeToggle();

    std::shared_ptr<const CurrencyFormatter> _formatter;
    Options _options;
    QList<CategorySpending> _top;
    QList<CategorySpending> _rest;
    QStringList _labels;
    QList<double> _shares;
    QList<QColor> _colours;
    QList<qint64> _amounts;
    CategoryPieCompareToggleChip* _toggle = nullptr;
    QVariantAnimation* _fade = nullptr;
    double _compareProgress = 0;  // 0 the default form, 1 the compare form
    std::optional<CategoryPieDonutPainter> _lastDonut;
    QImage _donutImage;
    int _donutPaints = 0;
};

}  // namespace quillet

#pragma once

#include "features/stats/domain/category_analysis_item.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLayout;

namespace quillet {

class CategoryIconSmall;
class CurrencyFormatter;

// One category of the analysis screen: its icon tile, name, share and
// amount, a bar of its share and, with a budget above 0, the budget with
// its use in the status colour. Over budget the card's border turns red.
// The screen keeps its cards across loads and gives each the item now at
// its place: a load then changes texts, not widgets.
class DesktopCategoryAnalysisCard : public QWidget {
public:
    DesktopCategoryAnalysisCard(const CategoryAnalysisItem& item, const QColor& colour, const CurrencyFormatter& formatter,
                                std::function<void(const CategoryAnalysisItem&)> onTap, QWidget* parent = nullptr);

    void setItem(const CategoryAnalysisItem& item, const CurrencyFormatter& formatter);
    const CategoryAnalysisItem& item() const { return _item; }

    // Red over budget, orange from 80 % of it, green otherwise.
    static QColor budgetStatusColour(const CategoryAnalysisItem& item);
    const QColor& borderColour() const { return _border; }
    QLabel* budgetBadge() const;  // none without a budget row

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor _colour;
    QColor _border;
    double _share = 0.0;
    CategoryAnalysisItem _item;
    std::function<void(const CategoryAnalysisItem&)> _onTap;
    CategoryIconSmall* _icon = nullptr;
    QLayout* _iconPlace = nullptr;
    QLabel* _name = nullptr;
    QLabel* _shareText = nullptr;
    QLabel* _amount = nullptr;
    QWidget* _bar = nullptr;
    QWidget* _budgetRow = nullptr;
    QLabel* _budgetText = nullptr;
    QLabel* _budgetBadge = nullptr;
    std::optional<QColor> _badgeColour;
};

}  // namespace quillet

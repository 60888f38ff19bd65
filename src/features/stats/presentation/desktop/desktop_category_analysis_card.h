#pragma once

#include "features/stats/domain/category_analysis_item.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace quillet {

class CurrencyFormatter;

// One category of the analysis screen: its icon tile, name, share and
// amount, a bar of its share and, with a budget above 0, the budget with
// its use in the status colour. Over budget the card's border turns red.
class DesktopCategoryAnalysisCard : public QWidget {
public:
    DesktopCategoryAnalysisCard(const CategoryAnalysisItem& item, const QColor& colour, const CurrencyFormatter& formatter,
                                std::function<void()> onTap, QWidget* parent = nullptr);

    // Red over budget, orange from 80 % of it, green otherwise.
    static QColor budgetStatusColour(const CategoryAnalysisItem& item);
    const QColor& borderColour() const { return _border; }
    QLabel* budgetBadge() const { return _budgetBadge; }  // none without a budget row

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor _colour;
    QColor _border;
    double _share;
    std::function<void()> _onTap;
    QWidget* _bar = nullptr;
    QLabel* _budgetBadge = nullptr;
};

}  // namespace quillet

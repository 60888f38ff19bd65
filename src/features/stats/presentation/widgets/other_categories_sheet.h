#pragma once

#include "features/stats/domain/monthly_review_entity.h"
#include "widgets/sheet_frame.h"

#include <QList>

#include <memory>
#include <optional>

namespace quillet {

class CurrencyFormatter;

// "Other categories": the categories a donut merged into its grey slice, in
// their order, each with its amount and share. A tapped row closes the
// sheet and becomes its result; the caller acts on it only after the sheet
// has gone.
class OtherCategoriesSheet : public SheetFrame {
public:
    OtherCategoriesSheet(const CurrencyFormatter& formatter, QList<CategorySpending> categories, bool withIcons,
                         QWidget* parent = nullptr);

    const std::optional<CategorySpending>& result() const { return _picked; }
    static QString rowKey(int index);
    // "8%": the share with no decimals, shown under the amount.
    static QString shareText(const CategorySpending& category);

    // Opens the sheet over `parent` and hands back the tapped category.
    static QCoro::Task<std::optional<CategorySpending>> pick(QWidget* parent, const CurrencyFormatter& formatter,
                                                              QList<CategorySpending> categories, bool withIcons);

private:
    void pickRow(int index);

    QList<CategorySpending> _categories;
    std::optional<CategorySpending> _picked;
};

}  // namespace quillet

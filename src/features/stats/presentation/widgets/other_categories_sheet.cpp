/*
 * Lists categories as clickable rows in a sheet and hands the chosen one back. The constructor
 * builds a button for each category, a click goes to pickRow with the row's index, and pick wraps
 * opening the sheet and awaiting its result. The index ties the rows to _categories, so that list
 * must keep its order while the sheet is open.
 */
#include "features/stats/presentation/widgets/other_categories_sheet.h"

#include "core/currency/currency_formatter.h"
#include "l10n/app_language.h"
#include "widgets/category_icon.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace quillet {

namespace {

constexpr int kOtherCategoriesSheetWidth = 440;
constexpr int kOtherCategoriesRowHeight = 48;

}  // namespace

OtherCategoriesSheet::OtherCategoriesSheet(const CurrencyFormatter& formatter, QList<CategorySpending> categories, bool withIcons,
                                           QWidget* parent)
    : SheetFrame(QStringLiteral("other_categories_sheet"), parent, kOtherCategoriesSheetWidth), _categories(std::move(categories)) {
    body()->addWidget(sheetTitle(tr3(QStringLiteral("그 외 카테고리"), QStringLiteral("その他のカテゴリー"), QStringLiteral("Other categories")),
                                 QStringLiteral("other_categories_title"), this));
    body()->addSpacing(8);
    for (int index = 0; index < _categories.size(); ++index) {
        const CategorySpending& category = _categories.at(index);
        auto* row = new QPushButton(this);
        row->setObjectName(rowKey(index));
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setFixedHeight(kOtherCategoriesRowHeight);
        // The button has no text of its own, the name being in a child label, so assistive tools
        // need it set here.
        row->setAccessibleName(category.categoryName);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 0, 8, 0);
        line->setSpacing(10);
        if (withIcons) line->addWidget(new CategoryIcon(category.emoji, 18, false, std::nullopt, std::nullopt, row));
        auto* name = plainLabel(category.categoryName, QStringLiteral("other_category_name"), row, 14);
        // Lets clicks on the text reach the button beneath; the amount and share labels need the
        // same.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(name, 1);
        auto* values = new QVBoxLayout();
        values->setSpacing(0);
        auto* amount = plainLabel(formatter.format(category.amount), QStringLiteral("other_category_amount"), row, 14, QFont::DemiBold);
        auto* share = mutedLabel(shareText(category), QStringLiteral("other_category_share"), row);
        for (QLabel* label : {amount, share}) {
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            values->addWidget(label);
        }
        line->addLayout(values);
        connect(row, &QPushButton::clicked, this, [this, index] { pickRow(index); });
        body()->addWidget(row);
    }
    dockAtWindowBottom(kOtherCategoriesSheetWidth);
}

QString OtherCategoriesSheet::rowKey(int index) { return QStringLiteral("other_category_row_%1").arg(index); }

// Expects a fraction and not a number out of 100: 0.256 becomes 26%. Each share is rounded by
// itself, so three equal thirds show 33% each and add up to 99.
QString OtherCategoriesSheet::shareText(const CategorySpending& category) {
    return QString::number(std::llround(category.percentage * 100.0)) + QLatin1Char('%');
}

void OtherCategoriesSheet::pickRow(int index) {
    // The first pick counts; a second click before the sheet is gone changes nothing. The choice
    // is stored before accept so that it is there when the sheet closes.
    if (_picked) return;
    _picked = _categories.at(index);
    accept();
}

QCoro::Task<std::optional<CategorySpending>> OtherCategoriesSheet::pick(QWidget* parent, const CurrencyFormatter& formatter,
                                                                         QList<CategorySpending> categories, bool withIcons) {
    co_return co_await openForResult(new OtherCategoriesSheet(formatter, std::move(categories), withIcons, parent ? parent->window() : nullptr));
}

}  // namespace quillet

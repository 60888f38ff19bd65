/*
 * Shows one parsed entry as a line of date, label, optional income badge and amount. Everything is
 * set once in the constructor from the entry, so a changed entry needs a new row.
 */
#include "features/spreadsheet/presentation/desktop/smart_import_preview_row.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "features/spreadsheet/presentation/smart_import_preview_texts.h"
#include "theme/app_colors.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillet {

SmartImportPreviewRow::SmartImportPreviewRow(const RecipeEntry& entry, const CurrencyFormatter& formatter, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("smartImportPreviewRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);

    // The year is left out: 2024-03-05 shows as "03-05".
    QLabel* date = plainLabel(entry.date.toString(QStringLiteral("MM-dd")), QStringLiteral("smartImportRowDate"), this, 13);
    date->setWordWrap(false);
    date->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(this).textSecondary.name()));
    row->addWidget(date);

    QLabel* label = plainLabel(labelOf(entry), QStringLiteral("smartImportRowLabel"), this, 14);
    label->setWordWrap(false);
    // The label takes the spare width and gives way first, so a long store name cannot push the
    // amount out of the row.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(label, 1);

    const QColor income = AppColors::success;
    if (entry.isIncome) {
        QLabel* badge = plainLabel(smart_import_preview_texts::incomeBadge(), QStringLiteral("smartImportRowIncomeBadge"), this, 11,
                                   QFont::DemiBold);
        badge->setWordWrap(false);
        // The background is the income colour at alpha 36 of 255. HexArgb is needed to keep that
        // alpha; the plain name() would drop it and give a solid fill.
        badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 6px;")
                                 .arg(income.name(), QColor(income.red(), income.green(), income.blue(), 36).name(QColor::HexArgb)));
        row->addWidget(badge);
    }

    // Rounding affects only the text shown; the entry keeps its exact amount.
    QLabel* amount = plainLabel(formatter.format(roundHalfAwayFromZero(entry.amount)), QStringLiteral("smartImportRowAmount"), this,
                                14, QFont::DemiBold);
    amount->setWordWrap(false);
    amount->setStyleSheet(QStringLiteral("color: %1;").arg(entry.isIncome ? income.name() : AppColors::of(this).textPrimary.name()));
    row->addWidget(amount);
}

// The entry's texts are already trimmed, so a cell of spaces also falls through to the next
// choice, and the label is never empty.
QString SmartImportPreviewRow::labelOf(const RecipeEntry& entry) {
    if (!entry.store.isEmpty()) return entry.store;
    if (!entry.category.isEmpty()) return entry.category;
    return QStringLiteral("-");
}

}  // namespace quillet

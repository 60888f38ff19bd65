/*
 * Arranges a month's total and entry count at the left and an optional control at the right. The
 * values are turned into text once, in the constructor.
 */
#include "features/shared_ledger/presentation/widgets/ledger_month_summary_bar.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/plain_label.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace quillet {

LedgerMonthSummaryBar::LedgerMonthSummaryBar(qint64 total, int count, const std::function<QString(qint64)>& formatAmount,
                                             QWidget* trailing, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("monthSummaryBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 16, 8);
    row->setSpacing(8);
    // The formatter is called right here and not kept, so it must not be empty but need not
    // outlive the constructor.
    _total = colouredLine(formatAmount(total), QStringLiteral("monthTotal"), this, 22, QFont::Bold, AppColors::primary);
    _count = colouredLine(countText(count), QStringLiteral("monthCount"), this, 13, QFont::Normal, AppColors::of(this).textSecondary);
    // Both sit on the bottom; the smaller text is lifted by the difference of
    // the descents, so that the two share one baseline.
    const int lift = QFontMetrics(_total->font()).descent() - QFontMetrics(_count->font()).descent();
    // Descents of 5 and 3 lift the count by 2; a negative difference is treated as 0.
    _count->setContentsMargins(0, 0, 0, std::max(0, lift));
    row->addWidget(_total, 0, Qt::AlignBottom);
    row->addWidget(_count, 0, Qt::AlignBottom);
    row->addStretch(1);
    if (trailing) {
        // The bar becomes the control's parent and so deletes it with itself. A null control
        // leaves just the stretch.
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

QString LedgerMonthSummaryBar::countText(int count) {
    const QString number = QString::number(count);
    return tr3(number + QStringLiteral("건"), number + QStringLiteral("件"), number + QStringLiteral(" entries"));
}

}  // namespace quillet

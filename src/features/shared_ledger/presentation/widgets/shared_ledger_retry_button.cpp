/*
 * Makes a styled retry button in the app's language and leaves the click to the caller, as no
 * handler is connected here.
 */
#include "features/shared_ledger/presentation/widgets/shared_ledger_retry_button.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QPushButton>

namespace quillet {

QPushButton* sharedLedgerRetryButton(const QString& objectName, QWidget* parent) {
    auto* retry = new QPushButton(tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), parent);
    retry->setObjectName(objectName);
    retry->setIcon(IconFont::icon(QStringLiteral("refresh"), AppColors::primary, 18));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setMinimumHeight(36);
    // The single argument fills both %1 places, so text and border share the accent colour, which
    // the icon has too.
    retry->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %1;border-radius:10px;padding:0 14px;"
                                        "font-weight:600;}")
                             .arg(AppColors::primary.name()));
    return retry;
}

}  // namespace quillet

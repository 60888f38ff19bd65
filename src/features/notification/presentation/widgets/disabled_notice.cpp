/*
 * Lays out an info icon beside a muted text; both are set once in the constructor, so there is
 * nothing to update later.
 */
#include "features/notification/presentation/widgets/disabled_notice.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>

namespace quillet {

DisabledNotice::DisabledNotice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notification_disabled_notice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(IconFont::icon(QStringLiteral("info_outline"), AppColors::of(this).textSecondary, 20).pixmap(20, 20));
    // The icon stays at the top edge if the text grows taller than it, and the text's stretch of 1
    // gives it all the remaining width.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(mutedLabel(tr3(QStringLiteral("알림을 켜면 개별 알림 유형을 설정할 수 있습니다."),
                                  QStringLiteral("通知をオンにすると個別の通知タイプを設定できます。"),
                                  QStringLiteral("Enable notifications to customize notification types.")),
                              QStringLiteral("notification_disabled_text"), this),
                   1);
}

}  // namespace quillet

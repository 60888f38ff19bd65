#include "features/notification/presentation/widgets/rate_limit_dialog.h"

#include "l10n/app_language.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

QCoro::Task<void> RateLimitDialog::show(QWidget* context, RateLimitExceededInfo info, QString source) {
    const QString type = limitType(info);
    AnalyticsService::instance().logAdLimitDialogShown(type, source);
    QPointer<QDialog> dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("rateLimitDialog"));
    dialog->setModal(true);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    auto* badge = new QLabel(IconFont::glyph(QStringLiteral("hourglass_empty")), dialog);
    badge->setFont(IconFont::font(28));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(56, 56);
    badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 28px;").arg(AppColors::amber.name()));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    const bool daily = info.isDailyExceeded;
    auto* title = new QLabel(daily ? tr3(QStringLiteral("오늘 분석 횟수를 다 썼어요"), QStringLiteral("今日の分析回数を使い切りました"),
                                         QStringLiteral("Daily analysis limit reached"))
                                   : tr3(QStringLiteral("이번 달 분석 횟수를 다 썼어요"), QStringLiteral("今月の分析回数を使い切りました"),
                                         QStringLiteral("Monthly analysis limit reached")),
                             dialog);
    title->setObjectName(QStringLiteral("rateLimitTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    column->addWidget(title);
    const QString d = QString::number(info.dailyLimit);
    const QString m = QString::number(info.monthlyLimit);
    auto* text = new QLabel(tr3(QStringLiteral("AI 자동 분석은 무료로\n하루 ") + d + QStringLiteral("회, 월 ") + m + QStringLiteral("회까지 제공돼요."),
                                QStringLiteral("AI自動分析は無料で\n1日") + d + QStringLiteral("回、月") + m + QStringLiteral("回まで利用できます。"),
                                QStringLiteral("AI auto-analysis is free:\n") + d + QStringLiteral(" times/day, ") + m +
                                    QStringLiteral(" times/month.")),
                            dialog);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* reset = new QLabel(daily ? tr3(QStringLiteral("오늘 밤 12시에 다시 초기화돼요"), QStringLiteral("今夜0時にリセットされます"),
                                         QStringLiteral("Resets at midnight tonight"))
                                   : tr3(QStringLiteral("다음 달 1일에 다시 초기화돼요"), QStringLiteral("来月1日にリセットされます"),
                                         QStringLiteral("Resets on the 1st of next month")),
                             dialog);
    reset->setAlignment(Qt::AlignCenter);
    reset->setStyleSheet(QStringLiteral("background: #FFF7ED; color: %1; border-radius: 8px; padding: 8px;").arg(AppColors::amber.name()));
    column->addWidget(reset);
    auto* close = new QPushButton(tr3(QStringLiteral("닫기"), QStringLiteral("閉じる"), QStringLiteral("Close")), dialog);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 9px; }")
                             .arg(AppColors::primary.name()));
    column->addWidget(close);
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog, type] {
        AnalyticsService::instance().logAdLimitDialogAction(type);
        dialog->reject();
    });
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) dialog->deleteLater();
}

}  // namespace quillet

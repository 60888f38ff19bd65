/*
 * Builds a modal card that tells the user which analysis allowance is used up, and suspends the
 * caller until that card is destroyed. The free functions choose the texts; show() stacks badge,
 * title, explanation, reset line and button in the overlay's column, then sizes the card and
 * waits. The same limit type goes to both analytics calls, so a showing and its closing can be
 * matched. The widgets belong to the overlay's card, and the coroutine keeps only a guarded
 * pointer to the overlay.
 */
#include "features/notification/presentation/widgets/rate_limit_dialog.h"

#include "l10n/app_language.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/dialog_overlay.h"
#include "widgets/until_destroyed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// The flag alone picks the wording: true gives the daily title, false the monthly one.
// rateLimitResetLine() branches on the same flag, so title and reset line agree.
QString rateLimitTitle(bool daily) {
    return daily ? tr3(QStringLiteral("오늘 분석 횟수를 다 썼어요"), QStringLiteral("今日の分析回数を使い切りました"),
                       QStringLiteral("Daily analysis limit reached"))
                 : tr3(QStringLiteral("이번 달 분석 횟수를 다 썼어요"), QStringLiteral("今月の分析回数を使い切りました"),
                       QStringLiteral("Monthly analysis limit reached"));
}

// Names both limits whichever one was reached. With 3 and 30 the English text is "AI auto-analysis
// is free:", a line break, then "3 times/day, 30 times/month."
QString rateLimitExplanation(int dailyLimit, int monthlyLimit) {
    const QString d = QString::number(dailyLimit);
    const QString m = QString::number(monthlyLimit);
    // The three texts go in the order Korean, Japanese, English, as in the other tr3 calls here;
    // swapping two of them compiles but shows the wrong language.
    return tr3(QStringLiteral("AI 자동 분석은 무료로\n하루 ") + d + QStringLiteral("회, 월 ") + m + QStringLiteral("회까지 제공돼요."),
               QStringLiteral("AI自動分析は無料で\n1日") + d + QStringLiteral("回、月") + m + QStringLiteral("回まで利用できます。"),
               QStringLiteral("AI auto-analysis is free:\n") + d + QStringLiteral(" times/day, ") + m + QStringLiteral(" times/month."));
}

QString rateLimitResetLine(bool daily) {
    return daily ? tr3(QStringLiteral("오늘 밤 12시에 다시 초기화돼요"), QStringLiteral("今夜0時にリセットされます"),
                       QStringLiteral("Resets at midnight tonight"))
                 : tr3(QStringLiteral("다음 달 1일에 다시 초기화돼요"), QStringLiteral("来月1日にリセットされます"),
                       QStringLiteral("Resets on the 1st of next month"));
}

}  // namespace

// `info` and `source` are taken by value because the coroutine outlives the call expression;
// references could dangle once it suspends.
QCoro::Task<void> RateLimitDialog::show(QWidget* context, RateLimitExceededInfo info, QString source) {
    // The overlay is placed on the top-level window rather than on `context`, which may be just a
    // small widget inside it.
    QWidget* host = context ? context->window() : nullptr;
    // Without a context there is nothing to cover: the task completes at once and no showing is
    // logged.
    if (!host) co_return;
    const QString type = limitType(info);
    const bool daily = info.isDailyExceeded;
    // A QPointer, since the overlay is destroyed while this coroutine and the click handler still
    // refer to it.
    QPointer<DialogOverlay> overlay = new DialogOverlay(host, QStringLiteral("rateLimitDialog"));
    AnalyticsService::instance().logAdLimitDialogShown(type, source);
    QVBoxLayout* column = overlay->cardLayout();
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);

    auto* badge = new QLabel(IconFont::glyph(QStringLiteral("hourglass_empty")), overlay->card());
    badge->setFont(IconFont::font(28));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(56, 56);
    // The radius of 28 is half the fixed side of 56, which makes the badge a circle. Alpha 38 of
    // 255 is about 15% opacity.
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 28px;")
                             .arg(AppColors::amber.name(), cssColour(QColor(AppColors::amber.red(), AppColors::amber.green(),
                                                                             AppColors::amber.blue(), 38))));
    column->addWidget(badge, 0, Qt::AlignHCenter);

    auto* title = new QLabel(rateLimitTitle(daily), overlay->card());
    title->setObjectName(QStringLiteral("rateLimitTitle"));
    // Stops QLabel from guessing whether the text is rich text; the explanation below also relies
    // on this for its plain line break.
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    column->addWidget(title);

    auto* text = new QLabel(rateLimitExplanation(info.dailyLimit, info.monthlyLimit), overlay->card());
    text->setObjectName(QStringLiteral("rateLimitText"));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // The secondary text colour is looked up for the host window once, while the dialog is built.
    text->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(host).textSecondary.name()));
    column->addWidget(text);

    auto* resetBox = new QWidget(overlay->card());
    resetBox->setObjectName(QStringLiteral("rateLimitReset"));
    resetBox->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, so the tinted background and the radius do not spread to
    // the clock and the text inside it.
    resetBox->setStyleSheet(QStringLiteral("QWidget#rateLimitReset { background: %1; border-radius: 8px; }")
                                .arg(cssColour(QColor(AppColors::amber.red(), AppColors::amber.green(), AppColors::amber.blue(), 26))));
    auto* resetRow = new QHBoxLayout(resetBox);
    resetRow->setContentsMargins(12, 8, 12, 8);
    resetRow->setSpacing(6);
    auto* clock = new QLabel(IconFont::glyph(QStringLiteral("schedule")), resetBox);
    clock->setFont(IconFont::font(16));
    clock->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::amber.name()));
    auto* resetText = new QLabel(rateLimitResetLine(daily), resetBox);
    resetText->setObjectName(QStringLiteral("rateLimitResetText"));
    resetText->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(AppColors::amber.darker(130).name()));
    // Equal stretches on both sides keep the clock and the text centred together as one group.
    resetRow->addStretch(1);
    resetRow->addWidget(clock);
    resetRow->addWidget(resetText);
    resetRow->addStretch(1);
    column->addWidget(resetBox);

    auto* close = new QPushButton(tr3(QStringLiteral("닫기"), QStringLiteral("閉じる"), QStringLiteral("Close")), overlay->card());
    close->setObjectName(QStringLiteral("closeButton"));
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 10px; font-weight: 600; }")
                             .arg(AppColors::primary.name()));
    column->addWidget(close);
    // The overlay is the connection's context, so the handler goes away with it. `type` is
    // captured by value, and the action is logged before closing starts. Only this button logs it:
    // an overlay destroyed in another way still ends show(), but without an action entry.
    QObject::connect(close, &QPushButton::clicked, overlay, [overlay, type] {
        AnalyticsService::instance().logAdLimitDialogAction(type);
        overlay->closeOverlay();
    });
    // Called after the last widget is in the column, so that the size takes the whole content into
    // account.
    overlay->fit();
    // Keyboard focus starts on the button, so the dialog can be closed without a pointer.
    close->setFocus();
    // Waits for the destruction of the overlay, not for the click, so callers resume when the
    // overlay no longer exists.
    co_await untilDestroyed(overlay.data());
}

}  // namespace quillet

/*
 * Builds a card with a title, a text and two buttons over the caller's window, then suspends until
 * the overlay is destroyed. The answer travels through a shared flag that the Retry handler sets
 * and the coroutine reads at the end.
 */
#include "features/notification/presentation/widgets/ai_server_busy_dialog.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/dialog_overlay.h"
#include "widgets/until_destroyed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet {

QCoro::Task<bool> AiServerBusyDialog::show(QWidget* context) {
    QWidget* host = context ? context->window() : nullptr;
    // Without a widget there is no window to cover, so the answer is false at once, the same as
    // for "Proceed anyway".
    if (!host) co_return false;
    // Only the two buttons answer; a window closed under the dialog answers
    // "Proceed anyway".
    auto retried = std::make_shared<bool>(false);
    // A QPointer, because the overlay can be destroyed from outside together with its host window.
    QPointer<DialogOverlay> overlay = new DialogOverlay(host, QStringLiteral("aiServerBusyDialog"), /*dismissible=*/false);
    QVBoxLayout* column = overlay->cardLayout();
    column->setSpacing(12);
    auto* title = new QLabel(tr3(QStringLiteral("서버 복구 중"), QStringLiteral("サーバー復旧中"),
                                 QStringLiteral("Server recovery in progress")),
                             overlay->card());
    title->setObjectName(QStringLiteral("aiServerBusyTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    column->addWidget(title);
    auto* text = new QLabel(tr3(QStringLiteral("AI 처리 서버가 일시적으로 불안정합니다.\n복구 중이니 잠시 후 다시 시도해주세요."),
                                QStringLiteral("AI処理サーバーが一時的に不安定です。\n復旧対応中です。しばらくしてからもう一度お試しください。"),
                                QStringLiteral("The AI processing server is temporarily unstable.\nWe're working on recovery—please try again shortly.")),
                            overlay->card());
    text->setObjectName(QStringLiteral("aiServerBusyText"));
    // Plain text keeps the \n in the message as a line break and rules out any reading as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(host).textSecondary.name()));
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* proceed = new QPushButton(tr3(QStringLiteral("그래도 진행"), QStringLiteral("そのまま進む"), QStringLiteral("Proceed anyway")),
                                    overlay->card());
    proceed->setObjectName(QStringLiteral("proceedButton"));
    proceed->setFlat(true);
    proceed->setCursor(Qt::PointingHandCursor);
    auto* retry = new QPushButton(tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), overlay->card());
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 8px 16px; font-weight: 600; }")
                             .arg(AppColors::primary.name()));
    buttons->addWidget(proceed);
    buttons->addWidget(retry);
    column->addLayout(buttons);
    QObject::connect(proceed, &QPushButton::clicked, overlay, [overlay] { overlay->closeOverlay(); });
    // The flag is set before closing, since the end of the overlay is what wakes the coroutine
    // that reads it. The proceed handler leaves it at false.
    QObject::connect(retry, &QPushButton::clicked, overlay, [overlay, retried] {
        *retried = true;
        overlay->closeOverlay();
    });
    overlay->fit();
    // With the focus on Retry, the space bar retries rather than proceeds.
    retry->setFocus();
    // Waits for destruction, not for a click, so a closed window ends the wait too. The flag is
    // read afterwards and must therefore not belong to the overlay; the shared pointer keeps it
    // alive.
    co_await untilDestroyed(overlay.data());
    co_return *retried;
}

}  // namespace quillet

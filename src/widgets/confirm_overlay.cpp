#include "widgets/confirm_overlay.h"

#include "theme/app_colors.h"
#include "widgets/dialog_overlay.h"
#include "widgets/plain_label.h"
#include "widgets/until_destroyed.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet {

QCoro::Task<bool> ConfirmOverlay::ask(QWidget* context, Question question) {
    QWidget* host = context ? context->window() : nullptr;
    if (!host) co_return false;
    QPointer<DialogOverlay> overlay = new DialogOverlay(host, question.objectName);
    QVBoxLayout* card = overlay->cardLayout();
    card->setSpacing(12);
    card->addWidget(plainLabel(question.title, QStringLiteral("confirm_title"), overlay->card(), 17, QFont::DemiBold));
    QLabel* message = plainLabel(question.message, QStringLiteral("confirm_message"), overlay->card());
    message->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::of(host).textSecondary)));
    card->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(question.cancelText, overlay->card());
    cancel->setObjectName(QStringLiteral("confirm_cancel"));
    cancel->setProperty("outlined", true);
    cancel->setCursor(Qt::PointingHandCursor);
    auto* confirm = new QPushButton(question.confirmText, overlay->card());
    confirm->setObjectName(QStringLiteral("confirm_accept"));
    confirm->setCursor(Qt::PointingHandCursor);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                          "padding: 8px 16px; font-weight: 600; }")
                               .arg(question.confirmColour.name()));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    card->addLayout(buttons);
    auto answer = std::make_shared<bool>(false);
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->closeOverlay(); });
    QObject::connect(confirm, &QPushButton::clicked, overlay, [overlay, answer] {
        *answer = true;
        overlay->closeOverlay();
    });
    overlay->fit();
    confirm->setFocus();
    co_await untilDestroyed(overlay.data());
    co_return *answer;
}

}  // namespace quillet

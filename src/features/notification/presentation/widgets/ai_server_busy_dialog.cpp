#include "features/notification/presentation/widgets/ai_server_busy_dialog.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

namespace {

// Escape and the window's close button do not close it: the user answers.
class BusyDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void reject() override {}
};

}  // namespace

QCoro::Task<bool> AiServerBusyDialog::show(QWidget* context) {
    QPointer<QDialog> dialog = new BusyDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("aiServerBusyDialog"));
    dialog->setModal(true);
    dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    auto* title = new QLabel(tr3(QStringLiteral("서버 복구 중"), QStringLiteral("サーバー復旧中"),
                                 QStringLiteral("Server recovery in progress")),
                             dialog);
    title->setObjectName(QStringLiteral("aiServerBusyTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    column->addWidget(title);
    auto* text = new QLabel(tr3(QStringLiteral("AI 처리 서버가 일시적으로 불안정합니다.\n복구 중이니 잠시 후 다시 시도해주세요."),
                                QStringLiteral("AI処理サーバーが一時的に不安定です。\n復旧対応中です。しばらくしてからもう一度お試しください。"),
                                QStringLiteral("The AI processing server is temporarily unstable.\nWe're working on recovery—please try again shortly.")),
                            dialog);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* proceed = new QPushButton(tr3(QStringLiteral("그래도 진행"), QStringLiteral("そのまま進む"), QStringLiteral("Proceed anyway")), dialog);
    proceed->setObjectName(QStringLiteral("proceedButton"));
    proceed->setFlat(true);
    auto* retry = new QPushButton(tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), dialog);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setDefault(true);
    retry->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 7px 16px; }")
                             .arg(AppColors::primary.name()));
    buttons->addWidget(proceed);
    buttons->addWidget(retry);
    column->addLayout(buttons);
    QObject::connect(proceed, &QPushButton::clicked, dialog, [dialog] { dialog->done(0); });
    QObject::connect(retry, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
    dialog->open();
    const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) dialog->deleteLater();
    co_return answer == 1;
}

}  // namespace quillet

/*
 * Builds a modal question with a cancel and a confirm button. It unlinks nothing itself:
 * confirming emits confirmed(), and whoever listens does the work. The dialog closes either way.
 */
#include "features/account/presentation/desktop/unlink_account_dialog.h"

#include "features/account/presentation/desktop/centred_label.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

// The widgets are children of the dialog and the layouts belong to it, so everything created here
// is deleted with it.
UnlinkAccountDialog::UnlinkAccountDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("unlink_account_dialog"));
    setModal(true);
    setMinimumWidth(340);
    // One text serves as window title, heading and confirm button, so the three can't differ in
    // any language.
    const QString unlink = tr3(QStringLiteral("계정 연동 해제"), QStringLiteral("アカウント連携解除"), QStringLiteral("Unlink account"));
    setWindowTitle(unlink);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    auto* title = new QLabel(unlink, this);
    title->setObjectName(QStringLiteral("unlink_account_title"));
    setPixelFont(title, 17, QFont::DemiBold);
    layout->addWidget(title);
    auto* message = new QLabel(tr3(QStringLiteral("계정 연동을 해제하시겠습니까?\nPC 동기화가 중단됩니다."),
                                   QStringLiteral("アカウント連携を解除しますか？\nPC同期が停止します。"),
                                   QStringLiteral("Unlink this account?\nPC sync will be disabled.")),
                               this);
    message->setObjectName(QStringLiteral("unlink_account_message"));
    // Plain text keeps the "\n" as a line break and takes no character for markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    layout->addWidget(message);
    layout->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("unlink_account_cancel"));
    cancel->setProperty("flat", true);
    auto* confirm = new QPushButton(unlink, this);
    confirm->setObjectName(QStringLiteral("unlink_account_confirm"));
    confirm->setProperty("flat", true);
    confirm->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; }").arg(AppColors::danger.name()));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    // Cancelling gives the Rejected result and no confirmed() signal.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, [this] {
        // The signal goes out before the dialog closes, so directly connected slots run while it
        // is still open. Such a slot must not delete the dialog, because accept() is called on it
        // afterwards.
        Q_EMIT confirmed();
        accept();
    });
}

}  // namespace quillet

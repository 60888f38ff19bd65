/*
 * Builds the deletion question and offers it as an awaitable call. show() opens the dialog,
 * suspends until it finishes, then reads `_answer`, which the button handlers set before closing.
 * The answer is kept apart from the dialog's result code because Cancel and Escape both end as
 * Rejected, yet callers can tell false from none.
 */
#include "shared/widgets/delete_confirm_dialog.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

DeleteConfirmDialog::DeleteConfirmDialog(const QString& title, const QString& message, QWidget* parent,
                                         const QString& cancelText, const QString& deleteText)
    : QDialog(parent) {
    setObjectName(QStringLiteral("delete_confirm_dialog"));
    setModal(true);
    setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    auto* glyph = new QLabel(IconFont::glyph(QStringLiteral("info_outline")), this);
    glyph->setFont(IconFont::font(36));
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger.name()));
    layout->addWidget(glyph);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("delete_confirm_title"));
    // Plain text keeps caller text such as "<b>" literal; a label's automatic format could render
    // it as markup.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    QFont font = titleLabel->font();
    font.setPixelSize(17);
    font.setWeight(QFont::DemiBold);
    titleLabel->setFont(font);
    layout->addWidget(titleLabel);
    auto* messageLabel = new QLabel(message, this);
    messageLabel->setObjectName(QStringLiteral("delete_confirm_message"));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    layout->addWidget(messageLabel);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(cancelText, this);
    cancel->setObjectName(QStringLiteral("delete_confirm_cancel"));
    cancel->setProperty("outlined", true);
    auto* remove = new QPushButton(deleteText, this);
    remove->setObjectName(QStringLiteral("delete_confirm_delete"));
    remove->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }").arg(AppColors::danger.name()));
    // Equal stretch factors share the row's spare width evenly between the buttons.
    buttons->addWidget(cancel, 1);
    buttons->addWidget(remove, 1);
    layout->addLayout(buttons);
    // `_answer` must be set before done(), since done() emits finished and may resume the waiting
    // coroutine at once. Escape bypasses both handlers and leaves it empty.
    connect(cancel, &QPushButton::clicked, this, [this] {
        _answer = false;
        done(QDialog::Rejected);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        _answer = true;
        done(QDialog::Accepted);
    });
}

// Not a coroutine itself: it only forwards. The two literals die when it returns, which works
// because the task starts eagerly and the other overload reads its texts before suspending.
QCoro::Task<std::optional<bool>> DeleteConfirmDialog::show(QWidget* parent, const QString& title, const QString& message) {
    return show(parent, title, message, QStringLiteral("취소"), QStringLiteral("삭제"));
}

QCoro::Task<std::optional<bool>> DeleteConfirmDialog::show(QWidget* parent, const QString& title, const QString& message,
                                                           const QString& cancelText, const QString& deleteText) {
    // The texts are references, so they must not be used after the co_await below. QPointer turns
    // null if the dialog is destroyed meanwhile, for example along with its parent.
    QPointer<DeleteConfirmDialog> dialog = new DeleteConfirmDialog(title, message, parent, cancelText, deleteText);
    // Closing must not delete the dialog, because the answer is read from it afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // open() returns immediately, unlike exec(), so no nested event loop runs.
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) co_return std::nullopt;
    const std::optional<bool> answer = dialog->answer();
    // The coroutine may be resuming from inside the dialog's own finished signal, so deletion
    // waits for the event loop.
    dialog->deleteLater();
    co_return answer;
}

}  // namespace quillet

/*
 * Asks a yes or no question in a modal dialog and lets a coroutine wait for the answer. Each
 * button records its answer and then closes the dialog, which resumes the waiting coroutine.
 * Closing by other means, such as Escape, records nothing, so the caller gets an empty optional.
 * The dialog code alone could not tell this from a no, as both end as rejected.
 */
#include "features/budget/presentation/desktop/budget_choice_dialog.h"

#include "theme/app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

BudgetChoiceDialog::BudgetChoiceDialog(const Texts& texts, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("budget_choice_dialog"));
    setModal(true);
    setMinimumWidth(340);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(12);
    auto* title = new QLabel(texts.title, this);
    title->setObjectName(QStringLiteral("budget_choice_title"));
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // as rich text.
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setPixelSize(17);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title);
    auto* message = new QLabel(texts.message, this);
    message->setObjectName(QStringLiteral("budget_choice_message"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    layout->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* no = new QPushButton(texts.noText, this);
    no->setObjectName(QStringLiteral("budget_choice_no"));
    no->setFlat(true);
    auto* yes = new QPushButton(texts.yesText, this);
    yes->setObjectName(QStringLiteral("budget_choice_yes"));
    // Enter presses this button unless another auto-default button has the focus.
    yes->setDefault(true);
    const QColor fill = texts.destructive ? AppColors::danger : AppColors::primary;
    yes->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 6px 16px; }")
                           .arg(fill.name()));
    buttons->addWidget(no);
    buttons->addWidget(yes);
    layout->addLayout(buttons);
    connect(no, &QPushButton::clicked, this, [this] {
        _answer = false;
        done(QDialog::Rejected);
    });
    connect(yes, &QPushButton::clicked, this, [this] {
        // Recorded before done, because done emits finished and the waiting coroutine reads the
        // answer after that.
        _answer = true;
        done(QDialog::Accepted);
    });
}

QCoro::Task<std::optional<bool>> BudgetChoiceDialog::ask(QWidget* parent, Texts texts) {
    QPointer<BudgetChoiceDialog> dialog = new BudgetChoiceDialog(texts, parent);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // The pointer becomes null if the parent destroyed the dialog during the wait, so this test
    // must precede any further use.
    if (!dialog) co_return std::nullopt;
    const std::optional<bool> answer = dialog->answer();
    dialog->deleteLater();
    co_return answer;
}

}  // namespace quillet

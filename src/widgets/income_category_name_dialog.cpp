/*
 * Asks for a name in a window-modal dialog and hands the answer to a coroutine. The static ask()
 * opens the dialog, suspends until it finishes, then copies the stored answer and schedules the
 * dialog's deletion. Only confirm() fills that answer, so a rejected dialog leaves it unset.
 */
#include "widgets/income_category_name_dialog.h"

#include "l10n/app_language.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

IncomeCategoryNameDialog::IncomeCategoryNameDialog(const QString& title, const QString& initialName,
                                                   const QString& confirmLabel, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("income_category_name_dialog"));
    setModal(true);
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    layout->addWidget(plainLabel(title, QStringLiteral("income_category_name_title"), this, 17, QFont::DemiBold));
    _field = new QLineEdit(initialName, this);
    _field->setObjectName(QStringLiteral("income_category_name_field"));
    // Set after the initial text, this also cuts a longer initial name to its first 20 characters.
    _field->setMaxLength(20);
    _field->setPlaceholderText(tr3(QStringLiteral("카테고리 이름"), QStringLiteral("カテゴリー名"), QStringLiteral("Category name")));
    layout->addWidget(_field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("income_category_name_cancel"));
    cancel->setProperty("flat", true);
    // Neither button is auto-default, so Enter in the field reaches confirm() through
    // returnPressed alone; otherwise QDialog would also click a button, possibly Cancel.
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(confirmLabel, this);
    ok->setObjectName(QStringLiteral("income_category_name_confirm"));
    ok->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &IncomeCategoryNameDialog::confirm);
    connect(_field, &QLineEdit::returnPressed, this, &IncomeCategoryNameDialog::confirm);
    _field->setFocus();
}

void IncomeCategoryNameDialog::confirm() {
    // A second Enter or click after the first closed it gives nothing more.
    if (_answer) return;
    // An all-space name gives an engaged but empty string, which callers can tell from the nullopt
    // of a cancel; " Rent " gives "Rent".
    _answer = _field->text().trimmed();
    accept();
}

QCoro::Task<std::optional<QString>> IncomeCategoryNameDialog::ask(QWidget* parent, const QString& title,
                                                                   const QString& initialName,
                                                                   const QString& confirmLabel) {
    // The parent may delete the dialog while the coroutine is suspended; the QPointer then reads
    // null instead of dangling.
    QPointer<IncomeCategoryNameDialog> dialog = new IncomeCategoryNameDialog(title, initialName, confirmLabel, parent);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) co_return std::nullopt;
    // Copied by value, since answer() returns a reference into the dialog about to be deleted.
    const std::optional<QString> answer = dialog->answer();
    dialog->deleteLater();
    co_return answer;
}

}  // namespace quillet

/*
 * Asks for one line of text in a modal dialog and hands it back as an optional. confirm() is where
 * the answer is stored, so a cancelled dialog yields no value, while confirming an empty field
 * yields an empty string.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_text_input_dialog.h"

#include "widgets/plain_label.h"
#include "widgets/sheet_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

SharedLedgerTextInputDialog::SharedLedgerTextInputDialog(const Texts& texts, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("shared_ledger_text_input_dialog"));
    setWindowTitle(texts.title);
    setModal(true);
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(8);
    layout->addWidget(plainLabel(texts.title, QStringLiteral("shared_ledger_text_input_title"), this, 17, QFont::DemiBold));
    layout->addSpacing(8);
    layout->addWidget(mutedLabel(texts.label, QStringLiteral("shared_ledger_text_input_label"), this));
    _field = new QLineEdit(this);
    _field->setObjectName(QStringLiteral("shared_ledger_text_input_field"));
    _field->setPlaceholderText(texts.hint);
    _field->setAccessibleName(texts.label);
    // Only a hint to input methods: the typed text is not converted, so lower-case letters can
    // still arrive.
    if (texts.capitalizeAll) _field->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    layout->addWidget(_field);
    // Zero or less means no limit, and then no counter is created.
    if (texts.maxLength > 0) {
        _field->setMaxLength(texts.maxLength);
        _counter = mutedLabel(QString(), QStringLiteral("shared_ledger_text_input_counter"), this);
        _counter->setAlignment(Qt::AlignRight);
        layout->addWidget(_counter);
        const int limit = texts.maxLength;
        // The limit is copied because `texts` belongs to the caller and the lambda outlives the
        // constructor. With a limit of 20, "Trip" shows 4/20.
        const auto count = [this, limit] { _counter->setText(QStringLiteral("%1/%2").arg(_field->text().size()).arg(limit)); };
        connect(_field, &QLineEdit::textChanged, this, count);
        // An empty field sends no textChanged, so the first 0/limit is written by hand.
        count();
    }
    // Comes after the limit and the connection, so the text is cut to fit and counted: "Household"
    // with a limit of 5 becomes "House" and 5/5.
    if (!texts.initialText.isEmpty()) _field->setText(texts.initialText);
    layout->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(texts.cancelLabel, this);
    cancel->setObjectName(QStringLiteral("shared_ledger_text_input_cancel"));
    cancel->setProperty("flat", true);
    // In a QDialog, Enter would otherwise also press an auto-default button; with both turned off,
    // the field's returnPressed alone handles it.
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(texts.confirmLabel, this);
    ok->setObjectName(QStringLiteral("shared_ledger_text_input_confirm"));
    ok->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &SharedLedgerTextInputDialog::confirm);
    connect(_field, &QLineEdit::returnPressed, this, &SharedLedgerTextInputDialog::confirm);
    _field->setFocus();
}

void SharedLedgerTextInputDialog::confirm() {
    if (_answer) return;  // a second Enter after the first closed it
    // Stored before accept(), so the answer is in place when the dialog finishes. The text is
    // passed on as typed, without trimming.
    _answer = _field->text();
    accept();
}

// `texts` is read only while the dialog is built, before the wait. If the dialog is destroyed
// during the wait, for example with its parent, the result is the same as for a cancel: no value.
QCoro::Task<std::optional<QString>> SharedLedgerTextInputDialog::ask(QWidget* parent, const Texts& texts) {
    QPointer<SharedLedgerTextInputDialog> dialog = new SharedLedgerTextInputDialog(texts, parent);
    const bool alive = co_await openAndWait(QPointer<QDialog>(dialog.data()));
    if (!alive || !dialog) co_return std::nullopt;
    co_return dialog->answer();
}

}  // namespace quillet

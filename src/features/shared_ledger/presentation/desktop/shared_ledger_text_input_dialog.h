#pragma once

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;

namespace quillet {

// A one-field question of the shared-ledger flows (the invite code, a new
// name): title, label, hint, Cancel and a confirm button; optionally a
// prefilled text and a hard length limit with its counter. Confirming, by
// the button or Enter, gives the text as typed, blanks and case kept;
// Cancel, Escape or a closed window give none. The capital-letters mode only
// shapes what an on-screen keyboard offers; typed text is never changed.
class SharedLedgerTextInputDialog : public QDialog {
    Q_OBJECT

public:
    struct Texts {
        QString title;
        QString label;
        QString hint;
        QString cancelLabel;
        QString confirmLabel;
        bool capitalizeAll = false;
        QString initialText = {};
        int maxLength = 0;  // 0: no limit and no counter
    };

    explicit SharedLedgerTextInputDialog(const Texts& texts, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<QString>> ask(QWidget* parent, const Texts& texts);
    QLineEdit* field() const { return _field; }
    const std::optional<QString>& answer() const { return _answer; }
    void confirm();

private:
    QLineEdit* _field;
    QLabel* _counter = nullptr;
    std::optional<QString> _answer;
};

}  // namespace quillet

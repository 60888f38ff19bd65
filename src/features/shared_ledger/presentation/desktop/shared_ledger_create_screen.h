#pragma once

#include "features/shared_ledger/presentation/shared_ledger_create_request.h"

#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillet {

// The full-window page that names a new separate ledger. The button (and
// Enter) hands back the trimmed name once it holds 1 to 60 characters;
// leaving with a typed name asks before the text is thrown away.
class SharedLedgerCreateScreen : public QWidget {
    Q_OBJECT
public:
    explicit SharedLedgerCreateScreen(QWidget* parent = nullptr);

    // Pushes the page on the navigator of `from` (a window of its own when
    // there is none); none when the user leaves without creating.
    static QCoro::Task<std::optional<SharedLedgerCreateRequest>> push(QWidget* from);

    QLineEdit* field() const { return _field; }
    QPushButton* submitButton() const { return _submit; }
    const std::optional<SharedLedgerCreateRequest>& result() const { return _result; }
    bool canSubmit() const;
    bool hasInput() const;
    // Back, Escape or a close request: at once without input, else after asking.
    void requestClose();

signals:
    void finished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void submit();
    void refresh();
    QCoro::Task<void> confirmDiscard();
    void finish();

    QLineEdit* _field = nullptr;
    QLabel* _counter = nullptr;
    QPushButton* _submit = nullptr;
    std::optional<SharedLedgerCreateRequest> _result;
    bool _asking = false;
    bool _finished = false;
};

}  // namespace quillet

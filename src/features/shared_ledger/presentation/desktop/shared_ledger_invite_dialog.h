#pragma once

#include "features/shared_ledger/domain/shared_ledger_invite.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;

// A fresh invite code of the group, shown as the backend returned it, to be
// copied or shared with the invite link; OK closes it. Copy and Share keep
// it open.
class SharedLedgerInviteDialog : public QDialog {
public:
    SharedLedgerInviteDialog(ProviderContainer& container, SharedLedgerInvite invite, QWidget* parent);

    QLabel* codeLabel() const { return _code; }
    // The code on the clipboard; the message follows on the next turn, only
    // while the dialog is still open.
    void copyCode();
    // The share text through the share sheet, from the Share button.
    QCoro::Task<void> share();

private:
    ProviderContainer& _container;
    SharedLedgerInvite _invite;
    QLabel* _code;
    QPushButton* _share;
};

// Asks the backend for a new code of the group at once and shows it; a
// refusal is told in red ("group_full" as the full group's text). Ends
// quietly when `screen` has gone meanwhile.
QCoro::Task<void> showCreateSharedLedgerInviteDialog(QWidget* screen, ProviderContainer& container, QString groupId);

}  // namespace quillet

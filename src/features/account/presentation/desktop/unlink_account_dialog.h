#pragma once

#include <QDialog>

namespace quillet {

// Asks before the account page unlinks (signs out) the account: a cancel
// that only closes, and a red confirm.
class UnlinkAccountDialog : public QDialog {
    Q_OBJECT
public:
    explicit UnlinkAccountDialog(QWidget* parent = nullptr);

Q_SIGNALS:
    void confirmed();
};

}  // namespace quillet

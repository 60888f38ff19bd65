#pragma once

#include <QWidget>

class QLabel;

namespace quillet {

// A tinted box naming the separate ledger a screen works on, with one line
// of explanation under the name.
class LedgerGroupHeader : public QWidget {
public:
    LedgerGroupHeader(const QString& groupName, const QString& description, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return _title; }
    QLabel* descriptionLabel() const { return _description; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _title;
    QLabel* _description;
};

}  // namespace quillet

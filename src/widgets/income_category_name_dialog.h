#pragma once

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

class QLineEdit;

namespace quillet {

// Asks for an income category's name: one field (at most 20 characters,
// focused at once), Cancel, and a confirm button with the caller's label.
// Confirming, by the button or Enter, gives the text trimmed.
class IncomeCategoryNameDialog : public QDialog {
    Q_OBJECT

public:
    IncomeCategoryNameDialog(const QString& title, const QString& initialName, const QString& confirmLabel,
                             QWidget* parent = nullptr);

    // The trimmed name; none when cancelled or dismissed.
    static QCoro::Task<std::optional<QString>> ask(QWidget* parent, const QString& title, const QString& initialName,
                                                   const QString& confirmLabel);
    QLineEdit* field() const { return _field; }
    const std::optional<QString>& answer() const { return _answer; }
    void confirm();

private:
    QLineEdit* _field;
    std::optional<QString> _answer;
};

}  // namespace quillet

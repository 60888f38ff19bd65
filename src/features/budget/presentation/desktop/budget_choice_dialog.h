#pragma once

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quillet {

// A question with two answers: a plain button that answers no and a filled
// one that answers yes (red for a destructive yes). Closing it otherwise
// answers nothing, which callers treat as no.
class BudgetChoiceDialog : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString message;
        QString noText;
        QString yesText;
        bool destructive = false;
    };

    explicit BudgetChoiceDialog(const Texts& texts, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<bool>> ask(QWidget* parent, Texts texts);
    std::optional<bool> answer() const { return _answer; }

private:
    std::optional<bool> _answer;
};

}  // namespace quillet

#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace quillet {

// One question of the help page: a help icon and the question; opening it
// shows the answer below.
class FaqItem : public QFrame {
public:
    FaqItem(const QString& question, const QString& answer, QWidget* parent);

    bool isOpen() const;
    void setOpen(bool open);
    QPushButton* toggle() const { return _toggle; }

private:
    QPushButton* _toggle;
    QLabel* _answer;
};

}  // namespace quillet

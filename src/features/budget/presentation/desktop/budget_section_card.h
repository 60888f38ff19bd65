#pragma once

#include <QFrame>

class QVBoxLayout;

namespace quillet {

// A titled card of the budget settings form: a bold title above its
// content, on a rounded, thinly bordered card.
class BudgetSectionCard : public QFrame {
public:
    BudgetSectionCard(const QString& title, const QString& objectName, QWidget* parent = nullptr);

    QVBoxLayout* content() const { return _content; }

private:
    QVBoxLayout* _content;
};

}  // namespace quillet

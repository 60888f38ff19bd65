#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QToolButton;

namespace quillet {

// A collapsible card with the text an expense was read from (recognised or
// pasted); collapsed at first, a click on its header opens or closes it. The
// text can be selected and copied.
class ExpenseOriginalTextSection : public QFrame {
public:
    explicit ExpenseOriginalTextSection(const QString& text, QWidget* parent = nullptr);

    bool isExpanded() const { return _expanded; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!_expanded); }

private:
    QToolButton* _header;
    QLabel* _body;
    bool _expanded = false;
};

}  // namespace quillet

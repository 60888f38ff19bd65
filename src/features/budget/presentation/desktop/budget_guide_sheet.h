#pragma once

#include "widgets/sheet_frame.h"

#include <QList>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace quillet {

// Three short pages on the basic budget: the amount, the cycle start day and
// the included categories. "Next" and the arrow keys move between the pages;
// "OK" on the last one closes the sheet. It stores nothing.
class BudgetGuideSheet : public SheetFrame {
    Q_OBJECT

public:
    explicit BudgetGuideSheet(QWidget* parent = nullptr);

    // Completes when the sheet has closed.
    static QCoro::Task<void> show(QWidget* parent);

    int currentPage() const;
    void goToPage(int index);
    QPushButton* nextButton() const { return _next; }
    QStackedWidget* pages() const { return _pages; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void advance();
    void render();

    QStackedWidget* _pages;
    QList<QLabel*> _dots;
    QPushButton* _next;
};

}  // namespace quillet

#pragma once

#include <QDate>
#include <QDialog>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace quillet {

class ExpenseSearchController;
class PaymentMethodResolver;

// A sheet of the search page: a modal panel rising from the bottom of the
// page with rounded top corners, a bold title and its rows. Choosing a row
// that closes the sheet calls done(Accepted).
class ExpenseSearchSheet : public QDialog {
    Q_OBJECT
public:
    ExpenseSearchSheet(const QString& title, QWidget* page, qreal heightShare = 0.0);
    QVBoxLayout* rows() const { return _rows; }
    // A row with a label, an optional leading icon and a check mark when chosen.
    QWidget* addChoice(const QString& objectName, const QString& label, bool chosen, std::function<void()> choose,
                       const QString& icon = {}, const QColor& iconColour = {});
    void setTitleAction(QWidget* action);
    // Empties the rows (sheets that redraw themselves).
    void clearRows();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _page;
    qreal _heightShare;
    QVBoxLayout* _rows;
    QHBoxLayout* _titleRow;
};

// The six sheets and the range picker. Each applies its choice to the
// controller; the page takes the focus from the query field afterwards.
namespace expense_search_sheets {

void openEntryTypes(QWidget* page, ExpenseSearchController& controller);
void openSort(QWidget* page, ExpenseSearchController& controller);
// True when the user asked for a custom range (the page opens the picker).
bool openPeriod(QWidget* page, ExpenseSearchController& controller);
void openCategories(QWidget* page, ExpenseSearchController& controller);
void openType(QWidget* page, ExpenseSearchController& controller);
void openPaymentMethods(QWidget* page, ExpenseSearchController& controller, const PaymentMethodResolver& resolver);

// Days from 2000-01-01 to today, shown in Korean whatever the page's
// language; none when cancelled.
struct PickedRange {
    QDate first;
    QDate last;
};
std::optional<PickedRange> pickDateRange(QWidget* page, const QDate& initialFirst, const QDate& initialLast, const QDate& today);

}  // namespace expense_search_sheets

}  // namespace quillet

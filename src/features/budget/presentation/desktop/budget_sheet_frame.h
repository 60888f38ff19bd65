#pragma once

#include <QDialog>
#include <QPointer>

#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace quillet {

// The frame of the budget settings' sheets: a modal panel with a drag
// handle on top and the sheet's column below. Escape closes it like a
// click beside it; the sheet then reports nothing.
class BudgetSheetFrame : public QDialog {
public:
    BudgetSheetFrame(const QString& objectName, QWidget* parent, int width = 440);

    QVBoxLayout* body() const { return _body; }

    // Opens the sheet and waits until it closes; false when it was destroyed
    // meanwhile (its parent went away), so the caller must not touch it. A
    // closed sheet is deleted on the next turn of the event loop.
    static QCoro::Task<bool> openAndWait(QPointer<BudgetSheetFrame> sheet);

private:
    QVBoxLayout* _body;
};

// Opens a sheet that closes with a result and hands that back: its
// `result()` once it has closed, none when it went away with its parent.
template <typename Sheet>
QCoro::Task<std::remove_cvref_t<decltype(std::declval<const Sheet&>().result())>> openForResult(Sheet* created) {
    using Value = std::remove_cvref_t<decltype(std::declval<const Sheet&>().result())>;
    QPointer<BudgetSheetFrame> sheet = created;
    const bool alive = co_await BudgetSheetFrame::openAndWait(sheet);
    if (!alive) co_return Value{};
    co_return static_cast<const Sheet*>(sheet.data())->result();
}

// A bold title line of a sheet.
QLabel* sheetTitle(const QString& text, const QString& objectName, QWidget* parent, int pixelSize = 18);

}  // namespace quillet

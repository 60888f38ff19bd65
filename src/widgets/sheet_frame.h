#pragma once

#include <QDialog>
#include <QMargins>
#include <QPointer>

#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace quillet {

// The frame of a bottom sheet (the budget settings' sheets, the cycle
// picker, the day sheet of the weekly summary): a modal panel with a drag handle on top and the sheet's column
// below. Escape closes it like a click beside it; the sheet then reports
// nothing.
class SheetFrame : public QDialog {
    Q_OBJECT

public:
    SheetFrame(const QString& objectName, QWidget* parent, int width = 440);

    QVBoxLayout* body() const { return _body; }
    // The room between the frame's edges and its handle and column.
    void setFrameMargins(const QMargins& margins);
    // Sits at the bottom of the parent's window, centred, at most `maxWidth`
    // wide and as tall as its content up to the window's height, as a sheet
    // that rises from the bottom. Call once the content is in place, before
    // opening.
    void dockAtWindowBottom(int maxWidth);

    // openAndWait (below) for a sheet.
    static QCoro::Task<bool> openAndWait(QPointer<SheetFrame> sheet);

private:
    QVBoxLayout* _body;
    QVBoxLayout* _frame;
};

// Opens a modal dialog and waits until it closes; false when it was
// destroyed meanwhile (its parent went away), so the caller must not touch
// it. A closed dialog is deleted on the next turn of the event loop.
QCoro::Task<bool> openAndWait(QPointer<QDialog> dialog);

// Opens a sheet that closes with a result and hands that back: its
// `result()` once it has closed, none when it went away with its parent.
template <typename Sheet>
QCoro::Task<std::remove_cvref_t<decltype(std::declval<const Sheet&>().result())>> openForResult(Sheet* created) {
    using Value = std::remove_cvref_t<decltype(std::declval<const Sheet&>().result())>;
    QPointer<SheetFrame> sheet = created;
    const bool alive = co_await SheetFrame::openAndWait(sheet);
    if (!alive) co_return Value{};
    co_return static_cast<const Sheet*>(sheet.data())->result();
}

// A bold title line of a sheet.
QLabel* sheetTitle(const QString& text, const QString& objectName, QWidget* parent, int pixelSize = 18);

}  // namespace quillet

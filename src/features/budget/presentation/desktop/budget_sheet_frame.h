#pragma once

#include <QDialog>
#include <QPointer>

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
    // meanwhile (its parent went away), so the caller must not touch it.
    static QCoro::Task<bool> openAndWait(QPointer<BudgetSheetFrame> sheet);

private:
    QVBoxLayout* _body;
};

// A bold title line of a sheet.
QLabel* sheetTitle(const QString& text, const QString& objectName, QWidget* parent, int pixelSize = 18);

}  // namespace quillet

#pragma once

#include <QTableView>

namespace quillet {

class BulkExpenseGridDelegate;
class BulkExpenseGridModel;

// The table of the bulk-entry grid. Tab moves to the next cell and Enter
// to the one below, opening it for typing; the platform's paste keys paste
// spreadsheet cells from the focused cell on.
class BulkExpenseGridView : public QTableView {
    Q_OBJECT
public:
    explicit BulkExpenseGridView(BulkExpenseGridModel* model, QWidget* parent = nullptr);

    BulkExpenseGridModel* gridModel() const { return _model; }
    BulkExpenseGridDelegate* gridDelegate() const { return _delegate; }
    int focusedRow() const { return _focusedRow; }
    int focusedField() const { return _focusedField; }

Q_SIGNALS:
    void pasteRequested();
    void removeRequested(int row);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void moveDown();
    void layoutColumns();

    BulkExpenseGridModel* _model;
    BulkExpenseGridDelegate* _delegate;
    int _focusedRow = 0;
    int _focusedField = 0;
};

}  // namespace quillet

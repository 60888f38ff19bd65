#pragma once

#include <QStyledItemDelegate>

namespace quillet {

// Draws and edits the cells of the bulk-entry grid: borderless text cells
// with grey hints, a drop-down for the type and for the category (a text
// cell while the type has no categories), and the remove cross of rows that
// hold something. Editors write through on every keystroke, so the row's
// tint follows the text as it is typed.
class BulkExpenseGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit BulkExpenseGridDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

Q_SIGNALS:
    void removeRequested(int row);
    void pasteRequested();
    // Enter in a text cell: the cell below.
    void moveDownRequested();

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* editor, QEvent* event) override;
};

}  // namespace quillet

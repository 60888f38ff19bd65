/*
 * Paints and edits the cells of the bulk-entry grid. createEditor puts a combo box or a line edit
 * into a cell, setEditorData fills it from the model, and setModelData writes it back. Commits go
 * out on each text edit and each choice, so the model is already current while a text editor is
 * still open. Painting reads the model's roles and draws the cell directly, without the style's
 * item drawing. Paste, Enter and clicks on the remove cross are only turned into signals here; the
 * view acts on them or passes them on.
 */
#include "features/bulk_entry/presentation/desktop/bulk_expense_grid_delegate.h"

#include "features/bulk_entry/presentation/bulk_expense_grid_model.h"
#include "features/bulk_entry/presentation/bulk_expense_texts.h"
#include "theme/app_colors.h"
#include "widgets/category_icon.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace quillet {

namespace {

using Grid = BulkExpenseGridModel;

// Null when the index has no model or one of another class, such as a proxy; createEditor then
// leaves the category box without entries.
const Grid* gridOf(const QModelIndex& index) { return qobject_cast<const Grid*>(index.model()); }

// The pixmap is cleared first because a new one has undefined contents, and the painter is ended
// before the icon takes its copy.
QIcon categoryIcon(const QString& name) {
    QPixmap pixmap(QSize(40, 40));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    CategoryIcon::paintGlyph(painter, QRectF(0, 0, 40, 40), name, 32);
    painter.end();
    return QIcon(pixmap);
}

// Decides the editor as well as the way back: without options the category cell gets a line edit,
// and its text is stored through setData instead of chooseCategory.
bool isCategoryDropDown(const QModelIndex& index) {
    return index.column() == Grid::categoryColumn && index.data(Grid::HasCategoryOptionsRole).toBool();
}

}  // namespace

BulkExpenseGridDelegate::BulkExpenseGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* BulkExpenseGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    if (index.column() == Grid::typeColumn || isCategoryDropDown(index)) {
        auto* box = new QComboBox(parent);
        box->setStyleSheet(QStringLiteral("QComboBox { border: none; border-radius: 0; padding: 0 8px; }"));
        box->setObjectName(index.column() == Grid::typeColumn ? QStringLiteral("bulk_type_editor")
                                                              : QStringLiteral("bulk_category_editor"));
        if (index.column() == Grid::typeColumn) {
            // The enum's number is the item data: setEditorData looks it up, and setModelData
            // hands it to the model.
            for (const BulkEntryType type : {BulkEntryType::expense, BulkEntryType::income})
                box->addItem(bulk_texts::typeName(type), int(type));
        } else if (const Grid* grid = gridOf(index)) {
            // The list is read once, for the type the row has when the editor opens; an open box
            // does not follow a later change.
            const auto type = grid->row(index.row()).type;
            for (const BulkCategoryOption& option : grid->categoryOptions(type))
                box->addItem(categoryIcon(option.icon), option.name, option.id);
        }
        // A choice is written at once and ends the edit.
        connect(box, &QComboBox::activated, this, [this, box] {
            // createEditor is const but the signals are not, hence the cast. The commit must come
            // first, while the box still exists to be read. As activated fires only on a user's
            // choice, setCurrentIndex in setEditorData causes no commit.
            Q_EMIT const_cast<BulkExpenseGridDelegate*>(this)->commitData(box);
            Q_EMIT const_cast<BulkExpenseGridDelegate*>(this)->closeEditor(box);
        });
        return box;
    }
    auto* line = new QLineEdit(parent);
    line->setObjectName(QStringLiteral("bulk_cell_editor"));
    line->setFrame(false);
    line->setStyleSheet(QStringLiteral("QLineEdit { border: none; border-radius: 0; padding: 0 6px; }"));
    line->setPlaceholderText(index.data(Grid::PlaceholderRole).toString());
    // textEdited is not emitted for setText, so refilling the editor from the model does not
    // commit again.
    connect(line, &QLineEdit::textEdited, this,
            [this, line] { Q_EMIT const_cast<BulkExpenseGridDelegate*>(this)->commitData(line); });
    return line;
}

void BulkExpenseGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // A value that is not in the list gives -1, which shows an empty box; setModelData then
        // leaves the cell alone.
        const int at = box->findData(index.data(Qt::EditRole));
        box->setCurrentIndex(at);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        const QString text = index.data(Qt::DisplayRole).toString();
        // A commit changes the model, and the view may then refill the open editor. setText moves
        // the cursor to the end, so typing a 5 into the middle of 120 would throw it behind the 0
        // if equal text were set again.
        if (line->text() != text) line->setText(text);
    }
}

void BulkExpenseGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        if (box->currentIndex() < 0) return;
        if (index.column() == Grid::typeColumn) {
            model->setData(index, box->currentData());
        } else if (auto* grid = qobject_cast<Grid*>(model)) {
            // The item data is the option's id, not the name shown in the list.
            grid->chooseCategory(index.row(), box->currentData().toString());
        }
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) model->setData(index, line->text());
}

void BulkExpenseGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                   const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

void BulkExpenseGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    // Called for the resolved font alone; the rest of the cell is drawn by hand in the order tint,
    // focus frame, text.
    initStyleOption(&item, index);
    const AppColors& colours = AppColors::of(qobject_cast<const QWidget*>(option.widget));
    const QVariant tint = index.data(Qt::BackgroundRole);
    if (tint.isValid()) painter->fillRect(option.rect, tint.value<QColor>());
    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        painter->setPen(QPen(AppColors::primary, 1.5));
        // The inset is half the 1.5 pen width, so the whole stroke stays inside the cell.
        painter->drawRect(QRectF(option.rect).adjusted(0.75, 0.75, -0.75, -0.75));
        painter->restore();
    }

    const QRect area = option.rect.adjusted(8, 0, -8, 0);
    painter->save();
    painter->setFont(item.font);
    if (index.column() == Grid::removeColumn) {
        // editorEvent tests the same condition before it accepts a click; the two must stay in
        // step, or a cross would be dead or an invisible one would react.
        if (index.data(Grid::RowStateRole).toInt() != int(Grid::RowState::empty)) {
            painter->setPen(colours.textSecondary);
            painter->drawText(option.rect, Qt::AlignCenter, QStringLiteral("✕"));
        }
    } else if (index.column() == Grid::numberColumn) {
        painter->setPen(colours.textSecondary);
        painter->drawText(option.rect, Qt::AlignCenter, index.data().toString());
    } else {
        QString text = index.data().toString();
        QColor pen = colours.textPrimary;
        if (index.column() == Grid::typeColumn && index.data(Grid::IsIncomeRole).toBool()) pen = AppColors::primary;
        // Checked after the income colour, so a hint is grey in income rows too.
        if (text.isEmpty()) {
            text = index.data(Grid::PlaceholderRole).toString();
            pen = colours.textHint;
        }
        painter->setPen(pen);
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
    }
    painter->restore();
}

bool BulkExpenseGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    if (index.column() == Grid::removeColumn && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        index.data(Grid::RowStateRole).toInt() != int(Grid::RowState::empty)) {
        Q_EMIT removeRequested(index.row());
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool BulkExpenseGridDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    // Accepting the ShortcutOverride makes Qt deliver the key as a KeyPress instead of running a
    // shortcut. Only the KeyPress acts, so one keystroke pastes once.
    if (editor && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The grid's paste takes over the cell's own, so spreadsheet rows
        // spread over the grid instead of landing in one cell.
        if (key->matches(QKeySequence::Paste)) {
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                // What was typed is kept first; the editor would write it back over the pasted text.
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                Q_EMIT pasteRequested();
            }
            return true;
        }
        // Limited to line edits; in a combo box Enter keeps its usual meaning. The move is
        // requested last, when the old cell is committed and closed, because the view then changes
        // the current cell.
        if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(editor) &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            Q_EMIT moveDownRequested();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace quillet

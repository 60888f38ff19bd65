#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace quillet {

// Draws the rows of the queue list (day headers and items: tick box,
// status, store and amount, edit and delete buttons) and turns clicks on
// their parts into the page's actions.
class BatchQueueRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int kHeaderHeight = 36;
    static constexpr int kItemHeight = 64;

    struct Actions {
        std::function<void(const QString& id)> preview;
        std::function<void(const QString& id)> toggle;
        std::function<void(const QString& id)> edit;
        std::function<void(const QString& id)> remove;
        std::function<void(const QString& id, const QPoint& globalPosition)> contextMenu;
    };

    explicit BatchQueueRowDelegate(Actions actions, QObject* parent = nullptr);

    // The parts of an item row within its rectangle.
    static QRect checkRect(const QRect& row);
    static QRect editRect(const QRect& row);
    static QRect deleteRect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    Actions _actions;
};

}  // namespace quillet

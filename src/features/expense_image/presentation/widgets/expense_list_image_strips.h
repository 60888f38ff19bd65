#pragma once

#include "features/expense_image/data/expense_list_image_loader.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "models/expense.h"
#include "platform/state/provider_container.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class QAbstractItemView;
class QModelIndex;
class QPainter;

namespace quillet {


// The image strips under the expense rows of a list drawn by a delegate
// (no widget per row): a row's strip is loaded when the row is first
// measured, kept by its reload key, painted under the row, and a click on a
// tile opens the viewer. Strips reload when the expense data version moves.
class ExpenseListImageStrips : public QObject {
    Q_OBJECT
public:
    static constexpr int kTileSize = 72;
    static constexpr int kTileGap = 6;
    static constexpr int kTopGap = 8;
    static constexpr int kBottomGap = 8;
    static constexpr int kDecodeWidth = 216;

    ExpenseListImageStrips(ProviderContainer& container, std::optional<QString> groupId, QObject* parent = nullptr);

    // The height a row needs below itself for its strip: 0 while nothing is
    // loaded, the preview setting is off or the expense has no picture here.
    int extraHeight(const Expense& expense);
    // Paints the strip into `area` (the part of the row below its content).
    void paint(QPainter& painter, const QRect& area, const Expense& expense, int leftInset) const;
    // The tile under `point` in `area`, or -1.
    int tileAt(const QRect& area, const QPoint& point, const Expense& expense, int leftInset) const;
    ExpenseImageViewerScreen* openViewer(QWidget* from, const Expense& expense, int tileIndex);

    // Opens the viewer for clicks on tiles in `view`; `expenseAt` gives a
    // row's expense (none for other rows), `stripArea` the strip's rectangle.
    void attach(QAbstractItemView* view, std::function<const Expense*(const QModelIndex&)> expenseAt,
                std::function<QRect(const QModelIndex&, const QRect& rowRect)> stripArea, int leftInset);
    const ExpenseImageViewerScreen* lastViewer() const { return _viewer; }
    bool isLoading() const;

Q_SIGNALS:
    // A strip arrived or went: the view lays its rows out again.
    void stripsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Strip {
        QString key;
        bool loading = false;
        std::optional<ExpenseListImageLoad> load;
        QList<QImage> images;
    };
    static QString rowKey(const Expense& expense);
    const Strip* shownStrip(const Expense& expense) const;
    void startLoad(const Expense& expense, const QString& key);
    void announce();

    ProviderContainer& _container;
    std::optional<QString> _groupId;
    QHash<QString, Strip> _strips;
    bool _announcing = false;
    QPointer<QAbstractItemView> _view;
    std::function<const Expense*(const QModelIndex&)> _expenseAt;
    std::function<QRect(const QModelIndex&, const QRect&)> _stripArea;
    int _leftInset = 0;
    QPointer<ExpenseImageViewerScreen> _viewer;
};

}  // namespace quillet

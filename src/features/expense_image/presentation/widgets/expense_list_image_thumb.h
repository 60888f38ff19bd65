#pragma once

#include "features/expense_image/data/expense_list_image_loader.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "models/expense.h"
#include "platform/state/provider_container.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace quillet {

class ExpenseImageTile;

// The strip of small photos under an expense row: the receipt and the photo
// memos, at most three tiles, the last marked "+n" when there are more. A
// tile opens the viewer over all images of the expense. It reloads only when
// the image, the cloud id or the list's data version changes.
class ExpenseListImageThumb : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTileSize = 72;
    static constexpr int kTileGap = 6;
    static constexpr int kTopGap = 8;
    static constexpr int kDecodeWidth = 216;

    ExpenseListImageThumb(ProviderContainer& container, Expense expense, std::optional<QString> groupId,
                          int leftInset, QWidget* parent = nullptr);

    void setExpense(Expense expense);
    // Looks at the data version and reloads when the key moved; also run
    // when the strip is first shown and when the version changes.
    void refresh();

    bool isLoaded() const { return _load.has_value(); }
    bool isLoading() const { return _loading; }
    int loadCount() const { return _loads; }
    const std::optional<ExpenseListImageLoad>& lastLoad() const { return _load; }
    int tileCount() const { return int(_tiles.size()); }
    ExpenseImageTile* tileAt(int index) const { return _tiles.value(index); }
    ExpenseImageViewerScreen* viewer() const { return _viewer; }
    void openViewer(int tileIndex);

Q_SIGNALS:
    void loadFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void watchVersion();
    void render();

    ProviderContainer& _container;
    Expense _expense;
    std::optional<QString> _groupId;
    int _leftInset;
    QString _lastKey;
    std::optional<ExpenseListImageLoad> _load;
    bool _loading = false;
    int _loads = 0;
    int _generation = 0;
    bool _watching = false;
    Subscription _versionSubscription;
    QHBoxLayout* _row;
    QList<ExpenseImageTile*> _tiles;
    QPointer<ExpenseImageViewerScreen> _viewer;
};

}  // namespace quillet

#pragma once

#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "models/expense.h"

#include <QFrame>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;

namespace quillet {

class ExpenseImageTile;
class ProgressSpinner;
class ProviderContainer;

// The receipt card of the entry and detail screens: a small thumbnail of the
// expense's receipt photo with its cloud status; a click opens the viewer.
// A photo that is not on this machine is fetched from the backend first.
class ExpenseImageSection : public QFrame {
    Q_OBJECT
public:
    enum class Shown { nothing, loading, thumbnail, expired, broken };

    ExpenseImageSection(ProviderContainer& container, Expense expense, std::function<void()> onImageRemoved,
                        std::optional<QString> groupId = std::nullopt,
                        std::function<QCoro::Task<void>()> onRemoveImage = {}, QWidget* parent = nullptr);

    // What deleting the image in the viewer waits for, in place of clearing a personal row.
    void setRemovalHandler(std::function<QCoro::Task<void>()> handler) { _onRemoveImage = std::move(handler); }
    // The owner's newer copy of the expense; a different image starts a new lookup.
    void setExpense(Expense expense);
    Shown shown() const { return _shown; }
    QString subtitle() const;
    bool isTappable() const { return _shown == Shown::thumbnail || _shown == Shown::broken; }
    // What a click does: opens the viewer (thumbnail) or looks again (broken).
    void activate();
    ExpenseImageViewerScreen* viewer() const { return _viewer; }

Q_SIGNALS:
    void shownChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void startLookup();
    void render();
    std::optional<QString> cloudStatusText() const;
    QCoro::Task<void> removeImage();

    ProviderContainer& _container;
    Expense _expense;
    std::function<void()> _onImageRemoved;
    std::optional<QString> _groupId;
    std::function<QCoro::Task<void>()> _onRemoveImage;
    bool _removed = false;
    bool _lookupRunning = false;
    std::optional<QString> _path;
    int _generation = 0;
    Shown _shown = Shown::nothing;

    ProgressSpinner* _spinner;
    ExpenseImageTile* _thumbnail;
    QLabel* _icon;
    QLabel* _title;
    QLabel* _subtitle;
    QLabel* _chevron;
    QPointer<ExpenseImageViewerScreen> _viewer;
};

}  // namespace quillet

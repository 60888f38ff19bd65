#pragma once

#include "features/expense_image/domain/expense_attachment.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "models/expense.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;

namespace quillet {

class ExpenseAttachmentStore;
class ExpenseImageTile;
class FlowLayout;
class ProgressSpinner;
class ProviderContainer;

// The photo memos of an expense: a wrapping row of thumbnails and an add
// tile. Saved mode writes every added or removed photo to the ledger's
// attachment store at once; draft mode (while the expense is being entered)
// writes files only and hands the list of draft names to its host, which
// commits them after the save (PhotoMemoDrafts).
class ExpenseAttachmentSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPhotoMemos = 10;
    static constexpr int kTileSize = 72;
    static constexpr int kTileDecodeWidth = 216;

    struct Inputs {
        std::optional<Expense> expense;            // handed to the viewer for sharing
        std::optional<QStringList> draftFileNames;  // present: draft mode
        std::function<void(QStringList)> onDraftsChanged;
        LedgerRef ledger;
        std::optional<QString> expenseCloudId;  // saved mode
    };

    ExpenseAttachmentSection(ProviderContainer& container, Inputs inputs, QWidget* parent = nullptr);

    // The host's rebuild with its current draft list.
    void setDraftFileNames(QStringList names);

    bool isDraftMode() const { return _inputs.draftFileNames.has_value(); }
    bool isLoaded() const { return _loaded; }
    bool isBusy() const { return _busy; }
    int count() const;
    const QList<ExpenseAttachment>& attachments() const { return _attachments; }
    QStringList draftFileNames() const { return _inputs.draftFileNames.value_or(QStringList()); }
    ExpenseImageTile* tileAt(int index) const;
    ExpenseImageViewerScreen* viewer() const { return _viewer; }

    // The add tile's action: the limit message at ten, else the file dialog.
    QCoro::Task<void> addPhoto();
    QCoro::Task<void> reload();
    // A click on the thumbnail at `index`.
    void openViewerAt(int index);

Q_SIGNALS:
    void rendered();

private:
    std::shared_ptr<ExpenseAttachmentStore> store() const;
    void render();
    void setBusy(bool busy);
    void showMessage(const QString& text);
    ExpenseImageTile* attachmentTile(const ExpenseAttachment& attachment);
    ExpenseImageTile* draftTile(const QString& name);
    void deleteDraftFile(const QString& name);

    ProviderContainer& _container;
    Inputs _inputs;
    QList<ExpenseAttachment> _attachments;
    bool _loaded = false;
    bool _busy = false;
    FlowLayout* _flow;
    QWidget* _addTile;
    ProgressSpinner* _addSpinner;
    QLabel* _addIcon;
    QLabel* _addLabel;
    QHash<QString, ExpenseImageTile*> _tiles;  // by "<id>|<file>" or draft name
    QList<ExpenseImageTile*> _shownTiles;
    QPointer<ExpenseImageViewerScreen> _viewer;
};

}  // namespace quillet

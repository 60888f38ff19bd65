#pragma once

#include "features/expense_image/domain/expense_image_share_renderer.h"
#include "models/expense.h"

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;

namespace quillet {

class ExpenseImageViewerPage;
class ProgressSpinner;
class ProviderContainer;

// One page of the image viewer.
struct ExpenseImageViewerItem {
    // The local path of the picture; none when it cannot be had.
    std::function<QCoro::Task<std::optional<QString>>()> loadPath;
    // Deletes the picture; empty: the page has no delete button.
    std::function<QCoro::Task<void>()> onDelete;
    QString kind;                          // "receipt", "attachment", "draft" or "source"
    std::optional<QString> deleteMessage;  // none: the photo-memo question
};

// The full-window viewer over the pictures of one expense (its receipt,
// photo memos, drafts or source images): a black page that pages with the
// arrow keys and the side buttons, with the page number and a close button
// on top and save, share and delete below. A click shows or hides the bars.
// It works on its own copy of the pages: callers learn of a deletion through
// the page's `onDelete` only.
class ExpenseImageViewerScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarsFadeMs = 180;
    static constexpr int kBottomBarHeight = 56;

    ExpenseImageViewerScreen(ProviderContainer& container, QList<ExpenseImageViewerItem> items, int initialIndex,
                             std::optional<Expense> expense, QString entry, QWidget* parent = nullptr);
    ~ExpenseImageViewerScreen() override;

    // A viewer over one receipt whose path is already known.
    static ExpenseImageViewerScreen* single(ProviderContainer& container, const QString& deleteMessage, Expense expense,
                                            QString path, std::function<QCoro::Task<void>()> onDelete,
                                            QWidget* parent = nullptr);
    // Lays the viewer over the whole window of `from`; it deletes itself when closed.
    static ExpenseImageViewerScreen* open(QWidget* from, ExpenseImageViewerScreen* viewer);

    int currentIndex() const { return _index; }
    int pageCount() const { return int(_items.size()); }
    const QString& currentKind() const;
    bool isBusy() const { return _busy; }
    bool barsVisible() const { return _barsVisible; }
    ExpenseImageViewerPage* pageAt(int index) const;
    const std::optional<ExpenseShareOverlayInfo>& overlayInfo() const { return _overlayInfo; }

    void showPage(int index);
    void toggleBars();
    // The actions of the bottom bar; each is ignored while another runs.
    QCoro::Task<void> save();
    QCoro::Task<void> share();
    QCoro::Task<void> confirmDelete();

Q_SIGNALS:
    void closed();
    void busyChanged(bool busy);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CachedPath {
        std::shared_ptr<bool> pending;  // set once the lookup started
        QFuture<std::optional<QString>> future;
    };

    QWidget* buildTopBar();
    QWidget* buildBottomBar();
    void layoutChildren();
    void updateBars();
    void setBusy(bool busy);
    void setBarsProgress(qreal progress);
    ExpenseImageViewerPage* ensurePage(int index);
    QCoro::Task<std::optional<QString>> loadFor(int index);
    std::optional<ExpenseShareOverlayInfo> computeOverlay() const;
    QString suggestedFileName() const;
    void showMessage(const QString& text);
    void closeViewer();

    ProviderContainer& _container;
    QList<ExpenseImageViewerItem> _items;
    QList<CachedPath> _paths;
    QList<ExpenseImageViewerPage*> _pages;
    std::optional<Expense> _expense;
    QString _entry;
    int _index = 0;
    bool _barsVisible = true;
    qreal _barsProgress = 1.0;
    bool _busy = false;
    bool _closing = false;
    std::optional<ExpenseShareOverlayInfo> _overlayInfo;
    const QImage* _brandIcon = nullptr;

    QStackedWidget* _stack;
    QWidget* _topBar;
    QWidget* _bottomBar;
    QLabel* _pageLabel = nullptr;
    QToolButton* _saveButton = nullptr;
    QToolButton* _shareButton = nullptr;
    QToolButton* _deleteButton = nullptr;
    QToolButton* _previousButton = nullptr;
    QToolButton* _nextButton = nullptr;
    ProgressSpinner* _saveSpinner = nullptr;
    QVariantAnimation* _barsAnimation;
};

}  // namespace quillet

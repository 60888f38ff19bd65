#pragma once

#include "features/expense/presentation/entry_receipt_sources.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QTabBar;

namespace quillet {

class ExpenseImageViewerPage;

// The full-window view of an entry's sources: the photos (paged, each
// zoomable from half to four times by the wheel) and the captured
// notifications with their text, on two tabs when there are both. The
// sources are split once when it opens.
class EntrySourcesViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kMinZoom = 0.5;
    static constexpr qreal kMaxZoom = 4.0;

    explicit EntrySourcesViewer(const QList<EntrySource>& sources, QWidget* parent = nullptr);

    // Lays the viewer over the whole window of `from`; it deletes itself when closed.
    static EntrySourcesViewer* open(QWidget* from, const QList<EntrySource>& sources);

    const entry_sources::ViewerGroups& groups() const { return _groups; }
    QTabBar* tabBar() const { return _tabs; }  // none with one group
    int currentPhoto() const { return _photo; }
    void showPhoto(int index);
    void showTab(int index);
    ExpenseImageViewerPage* photoPage(int index) const;
    void closeViewer();

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildTopBar();
    QWidget* buildPhotoTab();
    QWidget* buildNotificationList();

    entry_sources::ViewerGroups _groups;
    int _photo = 0;
    QTabBar* _tabs = nullptr;
    QStackedWidget* _body = nullptr;
    QStackedWidget* _photoPages = nullptr;
    QLabel* _pageCounter = nullptr;
    QList<ExpenseImageViewerPage*> _pages;
};

}  // namespace quillet

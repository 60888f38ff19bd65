#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QPushButton;

namespace quillet {

// A row that reveals a red delete action when dragged towards the start
// (to the left in left-to-right text). The action asks for confirmation and
// runs onDelete only on a clear yes. An open row closes again as soon as
// the list it sits in scrolls.
class SwipeableDeleteItem : public QWidget {
    Q_OBJECT

public:
    using ConfirmDelete = std::function<QCoro::Task<std::optional<bool>>(QWidget* context)>;

    SwipeableDeleteItem(QWidget* child, bool enabled, std::function<void()> onDelete, QWidget* parent = nullptr);

    void setConfirmTitle(const QString& title) { _confirmTitle = title; }
    void setConfirmMessage(const QString& message) { _confirmMessage = message; }
    void setConfirmDelete(ConfirmDelete confirm) { _confirmDelete = std::move(confirm); }
    // The common question in the interface language instead of in Korean.
    void useTranslatedConfirmation();

    // The revealed pane's share of the row.
    static constexpr double kActionExtent = 0.22;
    bool isOpen() const { return _offset > 0; }
    void setOpen(bool open);
    QPushButton* action() const { return _action; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> confirmAndDelete();
    void layoutContent();
    void followEnclosingList();
    int actionWidth() const { return static_cast<int>(width() * kActionExtent); }

    QWidget* _child;
    QPushButton* _action;
    bool _enabled;
    std::function<void()> _onDelete;
    ConfirmDelete _confirmDelete;
    QString _confirmTitle = QStringLiteral("삭제");
    QString _confirmMessage = QStringLiteral("이 항목을 삭제할까요?\n삭제된 항목은 복구할 수 없습니다.");
    int _offset = 0;
    std::optional<int> _dragStartX;
    QMetaObject::Connection _listScrolledVertically;
    QMetaObject::Connection _listScrolledHorizontally;
    int _dragStartOffset = 0;
};

}  // namespace quillet

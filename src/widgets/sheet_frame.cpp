/*
 * Gives bottom sheets their common shell and lets a coroutine wait for a dialog to close. The
 * constructor puts a drag handle above an empty column, which callers fill through body(). Docking
 * measures that content, so it comes after filling and before opening.
 */
#include "widgets/sheet_frame.h"

#include "theme/app_colors.h"
#include "widgets/plain_label.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace quillet {

SheetFrame::SheetFrame(const QString& objectName, QWidget* parent, int width) : QDialog(parent) {
    setObjectName(objectName);
    setModal(true);
    // Closing only hides the dialog; openAndWait deletes it afterwards, once its result can be
    // read.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    _frame = layout;
    layout->setContentsMargins(20, 10, 20, 16);
    layout->setSpacing(0);
    auto* handle = new QFrame(this);
    handle->setObjectName(QStringLiteral("sheet_drag_handle"));
    handle->setFixedSize(36, 4);
    const AppColors& colours = AppColors::of(this);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                              .arg(colours.isDark ? QStringLiteral("#4B5563") : QStringLiteral("#D1D5DB")));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    _body = new QVBoxLayout;
    _body->setSpacing(10);
    layout->addLayout(_body, 1);
}

void SheetFrame::setFrameMargins(const QMargins& margins) { _frame->setContentsMargins(margins); }

void SheetFrame::dockAtWindowBottom(int maxWidth) {
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = window ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size())
                              : QGuiApplication::primaryScreen()->availableGeometry();
    const int width = std::min(area.width(), maxWidth);
    setFixedWidth(width);
    // heightForWidth is -1 when nothing in the layout depends on the width, and then the size hint
    // decides.
    const int height = std::min(heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height(), area.height());
    // QRect::bottom() is the last row inside the area, hence the + 1: with rows 0 to 799 and a
    // height of 300 the sheet starts at 500 and ends on 799.
    setGeometry(area.left() + (area.width() - width) / 2, area.bottom() - height + 1, width, height);
}

QCoro::Task<bool> SheetFrame::openAndWait(QPointer<SheetFrame> sheet) {
    return quillet::openAndWait(QPointer<QDialog>(sheet.data()));
}

QCoro::Task<bool> openAndWait(QPointer<QDialog> dialog) {
    if (!dialog) co_return false;
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // The QPointer is tested again because the dialog may have been deleted during the wait.
    if (!dialog) co_return false;
    dialog->deleteLater();
    co_return true;
}

QLabel* sheetTitle(const QString& text, const QString& objectName, QWidget* parent, int pixelSize) {
    return plainLabel(text, objectName, parent, pixelSize, QFont::Bold);
}

}  // namespace quillet

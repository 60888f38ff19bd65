/*
 * Offers a file or a text in a popup menu and reports whether an entry was taken. The provider
 * hands out the menu version as a ShareSheet. Its coroutines await nothing: exec() holds them
 * until the menu closes, and the result follows at once.
 */
#include "widgets/share_sheet.h"

#include "l10n/app_language.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace quillet {

namespace {

class DesktopShareMenu : public ShareSheet {
public:
    QCoro::Task<ShareSheetResult> share(QWidget* window, QString filePath, QString mimeType, QRectF origin) override {
        Q_UNUSED(mimeType);
        QPointer<QWidget> anchor = window;
        QMenu menu(window);
        menu.setObjectName(QStringLiteral("shareSheetMenu"));
        QAction* copy = menu.addAction(tr3(QStringLiteral("이미지 복사"), QStringLiteral("画像をコピー"), QStringLiteral("Copy image")));
        QAction* open = menu.addAction(tr3(QStringLiteral("파일 열기"), QStringLiteral("ファイルを開く"), QStringLiteral("Open file")));
        // The origin is in the window's own coordinates, and the menu opens at its lower left
        // corner.
        const QPoint at = anchor ? anchor->mapToGlobal(origin.bottomLeft().toPoint()) : QPoint();
        // exec() gives null when the menu is dismissed. Neither branch then runs, and the result
        // keeps its defaults: nothing shared, and the file free to delete.
        QAction* chosen = menu.exec(at);
        ShareSheetResult result;
        if (chosen == copy) {
            auto* data = new QMimeData;
            data->setImageData(QImage(filePath));
            // The URL goes along with the picture, so a target can paste either the image or the
            // file.
            data->setUrls({QUrl::fromLocalFile(filePath)});
            // The clipboard takes ownership of the data object.
            QApplication::clipboard()->setMimeData(data);
            // Not completed, because the clipboard still refers to the file by its path.
            result = {true, false};
        } else if (chosen == open) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
            result = {true, false};
        }
        co_return result;
    }

    QCoro::Task<ShareSheetResult> shareText(QWidget* window, QString text, QRectF origin) override {
        QPointer<QWidget> anchor = window;
        QMenu menu(window);
        menu.setObjectName(QStringLiteral("shareSheetTextMenu"));
        QAction* copy = menu.addAction(tr3(QStringLiteral("텍스트 복사"), QStringLiteral("テキストをコピー"), QStringLiteral("Copy text")));
        const QPoint at = anchor ? anchor->mapToGlobal(origin.bottomLeft().toPoint()) : QPoint();
        ShareSheetResult result;
        if (menu.exec(at) == copy) {
            QApplication::clipboard()->setText(text);
            // completed stays true: the clipboard holds the text itself, with no file behind it.
            result.shared = true;
        }
        co_return result;
    }
};

}  // namespace

QCoro::Task<ShareSheetResult> ShareSheet::shareText(QWidget*, QString, QRectF) { co_return ShareSheetResult{}; }

// The extern declaration in the header gives this const object external linkage; without it the
// name would be local to this source file.
const Provider<ShareSheet> shareSheetProvider{[](Ref&) { return std::make_shared<DesktopShareMenu>(); },
                                              QStringLiteral("shareSheetProvider")};

}  // namespace quillet

#pragma once

#include "features/batch/domain/linked_source.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillet {

// The column beside the entry form that shows where the expense came from:
// the receipt image, the sources merged into a queue item, the recognised
// text and the source's kind.
class DesktopReceiptPreviewPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLinkedImageHeight = 120;
    static constexpr int kLinkedImageDecodeHeight = 360;

    struct Content {
        std::optional<QString> imagePath;  // the dropped image first, else the opener's
        bool offersReanalysis = false;
        bool analysing = false;
        QList<LinkedSource> linkedSources;
        std::optional<QString> ocrText;
        std::optional<QString> sourceType;
        std::optional<QString> notificationAppName;
        bool operator==(const Content&) const = default;
    };

    explicit DesktopReceiptPreviewPanel(std::function<void()> onReanalyse, QWidget* parent = nullptr);

    void setContent(const Content& content);
    // Whether anything at all would be shown.
    static bool hasContent(const Content& content);

    QPushButton* reanalyseButton() const { return _reanalyse; }
    QLabel* imageLabel() const { return _image; }
    // An image file decoded at `width` (its orientation applied), or null.
    static QImage decodeToWidth(const QString& path, int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void renderImage();
    QWidget* linkedSourceCard(const LinkedSource& source);
    QWidget* sourceInfoChip();

    std::function<void()> _onReanalyse;
    Content _content;
    bool _built = false;
    QVBoxLayout* _column;
    QLabel* _image = nullptr;
    QPushButton* _reanalyse = nullptr;
    int _imageWidth = 0;
};

}  // namespace quillet

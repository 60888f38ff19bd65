#pragma once

#include "features/expense/presentation/entry_receipt_sources.h"

#include <QFrame>
#include <QImage>
#include <QWidget>

namespace quillet {

// A 48 by 64 picture of one source: the image cropped to fill, or, when its
// file is missing or cannot be decoded, the kind's icon on its colour.
class EntrySourceThumbnail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDecodeWidth = 144;

    explicit EntrySourceThumbnail(std::optional<EntrySource> source, QWidget* parent = nullptr);

    bool showsImage() const { return !_image.isNull(); }
    bool isLoading() const { return _loading; }
    QSize sizeHint() const override { return {48, 64}; }

Q_SIGNALS:
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<EntrySource> _source;  // none: the grey "no image" tile
    QImage _image;
    bool _loading = false;
};

// The thumbnails of all sources: one alone, or the first with a round "+n"
// badge at its top-right corner.
QWidget* buildEntrySourceThumbnailStack(const QList<EntrySource>& sources, QWidget* parent);

// The card at the top of the form for an entry read from an image: its
// thumbnails, the kind or "Attachments (n)" with a "Merged" tag, a hint and
// a chevron. A click anywhere asks for the sources.
class EntryReceiptPreviewCard : public QFrame {
    Q_OBJECT
public:
    explicit EntryReceiptPreviewCard(const ExpenseEntryScreenInputs& inputs, QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The card for an entry without an image: a shared image or a captured
// notification. It reacts to clicks only when there is text to show.
class EntrySourceInfoCard : public QFrame {
    Q_OBJECT
public:
    explicit EntrySourceInfoCard(const ExpenseEntryScreenInputs& inputs, QWidget* parent = nullptr);

    bool opensViewer() const { return _content.opensViewer; }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    entry_sources::InfoCard _content;
};

}  // namespace quillet

#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QPainter;

namespace quillet {

// A small picture of an expense image: the picture cropped to fill a
// rounded box, or a placeholder icon on the surface colour, or nothing (a
// file that cannot be decoded leaves the box empty). The last tile of a
// strip may carry a dark veil with "+" and the number of further images.
class ExpenseImageTile : public QWidget {
    Q_OBJECT
public:
    ExpenseImageTile(QSize size, int radius, QWidget* parent = nullptr);

    // Decodes the file at `decodeWidth` pixels wide on a worker, then shows it.
    void loadFile(const QString& path, int decodeWidth);
    void setImage(const QImage& image);
    // An icon on the surface colour in place of a picture; empty: none.
    void setPlaceholderIcon(const QString& iconName);
    void setMoreCount(int count);

    bool hasImage() const { return !_image.isNull(); }
    bool isLoading() const { return _loading; }
    const QString& placeholderIcon() const { return _placeholderIcon; }
    int moreCount() const { return _moreCount; }
    QSize sizeHint() const override { return _size; }

    // A picture cropped to fill a rounded box, with the "+n" veil when
    // `moreCount` is above 0 (also for rows drawn by a delegate).
    static void paintPicture(QPainter& painter, const QRect& box, const QImage& image, int radius, int moreCount);

Q_SIGNALS:
    void clicked();
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSize _size;
    int _radius;
    QImage _image;
    QString _placeholderIcon;
    int _moreCount = 0;
    int _generation = 0;
    bool _loading = false;
};

}  // namespace quillet

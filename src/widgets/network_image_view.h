#pragma once

#include <QImage>
#include <QWidget>

class QVariantAnimation;

namespace quillet {

class NetworkImageLoader;

// A picture from a web address, as wide as the view and at most
// `maxHeight` high. While it loads, an optional ring shows how much has
// arrived (or turns when the size is unknown); a picture that cannot be
// loaded leaves the view empty (no height).
class NetworkImageView : public QWidget {
    Q_OBJECT

public:
    enum class State { empty, loading, loaded, failed };

    explicit NetworkImageView(int maxHeight, bool showsProgress, QWidget* parent = nullptr);

    void setAddress(const QString& address);
    // Rounds the picture's corners (square by default).
    void setCornerRadius(int radius) { _cornerRadius = radius; }
    State state() const { return _state; }
    const QImage& image() const { return _image; }
    // The loaded share of the bytes, or -1 while the size is unknown.
    qreal progressFraction() const { return _fraction; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

    static constexpr qint64 kMaxImageBytes = 10 * 1024 * 1024;
    static constexpr int kProgressHeight = 120;

private:
    void setState(State state);

    int _maxHeight;
    bool _showsProgress;
    State _state = State::empty;
    QImage _image;
    qreal _fraction = -1;
    int _spin = 0;
    int _cornerRadius = 0;
    NetworkImageLoader* _loader;
    QVariantAnimation* _spinner = nullptr;
};

}  // namespace quillet

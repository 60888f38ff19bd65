#pragma once

#include <QLabel>

#include <optional>

namespace quillet {

class NetworkImageLoader;

// The round picture of the linked account: the account's own image, fetched
// from its address, or a person glyph on a light tint of the accent colour
// while there is none (no address, not http(s), not loaded, not an image).
class AccountAvatar : public QLabel {
public:
    explicit AccountAvatar(int diameter = 72, QWidget* parent = nullptr);
    ~AccountAvatar() override;

    void setAvatarUrl(const std::optional<QString>& url);
    // True once the account's own image is drawn.
    bool showsImage() const { return _showsImage; }

    // Avatars are small; anything larger is not taken for one.
    static constexpr qint64 kMaxImageBytes = 5 * 1024 * 1024;

private:
    void showPlaceholder();
    void showImage(const QImage& image);

    int _diameter;
    bool _showsImage = false;
    NetworkImageLoader* _loader;
};

}  // namespace quillet

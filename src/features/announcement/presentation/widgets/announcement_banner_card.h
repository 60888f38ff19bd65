#pragma once

#include "features/announcement/domain/app_content_post.h"

#include <QAbstractButton>

#include <functional>

namespace quillet {

// One banner post in a compact rounded card in its kind's colours: the
// kind's icon, the kind label and the title on one line, the summary (when
// there is one) on a second, and a chevron. Only a post with an action
// takes a click (or Enter and Space with the focus) and shows it pressed.
class AnnouncementBannerCard : public QAbstractButton {
public:
    AnnouncementBannerCard(AppContentPost post, std::function<void()> onTap, QWidget* parent = nullptr);

    const AppContentPost& post() const { return _post; }
    bool isTappable() const;
    bool showsChevron() const { return isTappable(); }
    int lineCount() const { return _post.summary && !_post.summary->isEmpty() ? 2 : 1; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppContentPost _post;
};

}  // namespace quillet

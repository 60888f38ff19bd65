#pragma once

#include "features/announcement/domain/app_content_post.h"

#include <QAbstractButton>

namespace quillet {

class NewBadgeDot;

// One row of the notice board: the kind's tile (with the new dot), the kind
// label, the title, up to two lines of summary and a chevron. The whole row
// is one button.
class AnnouncementListItem : public QAbstractButton {
public:
    AnnouncementListItem(AppContentPost post, int position, bool isNew, QWidget* parent = nullptr);

    const AppContentPost& post() const { return _post; }
    int position() const { return _position; }
    bool showsNewDot() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr int kTileSide = 44;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect textArea(int width) const;
    // The summary cut to at most two lines, the last ending in an ellipsis.
    QStringList summaryLines(int width) const;

    AppContentPost _post;
    int _position;
    NewBadgeDot* _dot = nullptr;
};

}  // namespace quillet

/*
 * Shows the deleted shared ledgers that can still be acted on, as one section at a time in a
 * centred scrolling column. The provider drives everything: the constructor listens to it and
 * renders once, and each later notification runs render again, which reads the current state and
 * passes a new widget to showSection. Retry only invalidates the provider and leaves the redrawing
 * to that listener. _section and _content change together, and render relies on _section to decide
 * whether a reload may replace what is on screen.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_archive_screen.h"

#include "features/shared_ledger/domain/deleted_shared_ledger_groups_provider.h"
#include "features/shared_ledger/presentation/desktop/deleted_shared_ledger_group_tile.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_retry_button.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "widgets/centred_scroll_column.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

constexpr int kArchiveMaxWidth = 760;

// The 20-high gap between two tiles with a hairline across its middle.
class ArchiveTileDivider : public QWidget {
public:
    explicit ArchiveTileDivider(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("deleted_group_divider"));
        setFixedHeight(20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The colour is looked up at each paint instead of being stored, so a repaint uses the
        // current one.
        painter.setPen(AppColors::of(this).divider);
        painter.drawLine(0, height() / 2, width(), height() / 2);
    }
};

}  // namespace

SharedLedgerArchiveScreen::SharedLedgerArchiveScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("shared_ledger_archive_screen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageHeader(tr3(QStringLiteral("삭제된 별도 가계부 보관함"), QStringLiteral("削除済みサブ家計簿の保管箱"),
                                        QStringLiteral("Deleted separate ledger archive")),
                                    this));
    _column = addCentredScrollColumn(outer, kArchiveMaxWidth, QMargins(24, 24, 24, 24), QStringLiteral("shared_ledger_archive_column"));
    // The stretch stays the last item and holds the section at the top when it is shorter than the
    // page.
    _column->addStretch(1);
    // The value passed in is ignored; render reads the provider itself, so the first drawing and
    // the later ones take the same path.
    container.listen(deletedSharedLedgerGroupsProvider, this, [this](const auto&) { render(); });
    render();
}

// Searches only the current content, so tiles of a replaced list that still await deletion are not
// returned. Any other section gives an empty list.
QList<DeletedSharedLedgerGroupTile*> SharedLedgerArchiveScreen::tiles() const {
    return _content && _section == Section::groups ? _content->findChildren<DeletedSharedLedgerGroupTile*>() : QList<DeletedSharedLedgerGroupTile*>{};
}

// Takes over the content. The old section is removed and hidden at once but deleted later, since
// the change may start from a button inside it.
void SharedLedgerArchiveScreen::showSection(Section section, QWidget* content) {
    if (_content) {
        _column->removeWidget(_content);
        _content->hide();
        _content->deleteLater();
    }
    _section = section;
    _content = content;
    // Index 0 puts the section above the stretch; appending it would push it to the bottom.
    _column->insertWidget(0, content);
}

// Runs on every notification. While loading, a section that already shows an outcome stays, so
// after Retry the error view remains until the new result is in. The first run gets past that
// check because _section is still none.
void SharedLedgerArchiveScreen::render() {
    const AsyncValue<Result<QList<DeletedSharedLedgerGroup>>> deleted = _container.read(deletedSharedLedgerGroupsProvider);
    // A reload after an action or Retry keeps the list until its value arrives.
    if (deleted.isLoading && _section != Section::none && _section != Section::loading) return;
    if (deleted.isFirstLoad()) {
        // Further notifications during the first load keep the running bar instead of building a
        // new one.
        if (_section == Section::loading) return;
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("shared_ledger_archive_loading"));
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 8, 0, 8);
        auto* bar = new QProgressBar(holder);
        // An empty range turns the bar into a busy indicator, as there is no progress to measure.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(2);
        layout->addWidget(bar);
        showSection(Section::loading, holder);
        return;
    }
    // Covers a provider error, a missing value and a failed Result alike. The code below may
    // unwrap the value twice only because this check has returned for each of them.
    if (deleted.hasError() || !deleted.hasValue() || deleted->isFailure()) {
        showSection(Section::error, errorView());
        return;
    }
    const QList<DeletedSharedLedgerGroup>& groups = deleted->value();
    if (groups.isEmpty()) {
        auto* empty = new QLabel;
        empty->setObjectName(QStringLiteral("shared_ledger_archive_empty"));
        empty->setWordWrap(true);
        empty->setText(tr3(QStringLiteral("삭제된 별도 가계부가 없어요."), QStringLiteral("削除済みのサブ家計簿はありません。"),
                           QStringLiteral("No deleted separate ledgers.")));
        empty->setStyleSheet(QStringLiteral("color:%1;font-size:14px;").arg(AppColors::of(this).textSecondary.name()));
        showSection(Section::empty, empty);
        return;
    }
    // Each new value rebuilds the whole list, so nothing kept in a tile survives a reload.
    showSection(Section::groups, groupsView(groups));
}

QWidget* SharedLedgerArchiveScreen::errorView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("shared_ledger_archive_error"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(colouredLine(tr3(QStringLiteral("별도 가계부 정보를 불러오지 못했어요."), QStringLiteral("サブ家計簿情報を読み込めませんでした。"),
                                       QStringLiteral("Could not load separate ledger information.")),
                                   QStringLiteral("shared_ledger_archive_error_text"), view, 13, QFont::DemiBold, AppColors::danger));
    QPushButton* retry = sharedLedgerRetryButton(QStringLiteral("shared_ledger_archive_retry"), view);
    // No redraw is needed here: the invalidated provider notifies the listener from the
    // constructor, which calls render.
    connect(retry, &QPushButton::clicked, this, [this] { _container.invalidate(deletedSharedLedgerGroupsProvider); });
    layout->addWidget(retry, 0, Qt::AlignLeft);
    return view;
}

QWidget* SharedLedgerArchiveScreen::groupsView(const QList<DeletedSharedLedgerGroup>& groups) {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("shared_ledger_archive_groups"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QString explanation =
        tr3(QStringLiteral("삭제한 별도 가계부는 30일간 보관되며, 보관 기간 안에는 복원·내보내기·즉시 완전삭제를 할 수 있어요."),
            QStringLiteral("削除したサブ家計簿は30日間保管され、その間は復元・エクスポート・今すぐ完全削除ができます。"),
            QStringLiteral("Deleted separate ledgers are kept for 30 days. During that time, you can restore, export, or permanently "
                           "delete them immediately."));
    auto* note = new QLabel(view);
    note->setObjectName(QStringLiteral("shared_ledger_archive_explanation"));
    note->setWordWrap(true);
    note->setTextFormat(Qt::RichText);
    // The paragraph markup is there for the line height, which Qt style sheets cannot set. The
    // text is escaped because the label reads it as rich text.
    note->setText(QStringLiteral("<p style=\"line-height:145%;\">%1</p>").arg(explanation.toHtmlEscaped()));
    // Gives assistive tools the plain sentence without the markup.
    note->setAccessibleName(explanation);
    note->setStyleSheet(QStringLiteral("color:%1;font-size:14px;").arg(AppColors::of(this).textSecondary.name()));
    layout->addWidget(note);
    layout->addSpacing(14);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        // A divider goes before each tile but the first, so three groups get two dividers and a
        // single group gets none.
        if (i > 0) layout->addWidget(new ArchiveTileDivider(view));
        layout->addWidget(new DeletedSharedLedgerGroupTile(_container, groups[i], view));
    }
    return view;
}

}  // namespace quillet

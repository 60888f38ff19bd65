/*
 * Turns one source of period or budget data into cards and shows them as pages in a sheet. A
 * change of shape or of hidden amounts builds the cards and all widgets anew through rebuild(),
 * while turning a page only moves the existing pages and refreshes the controls. Sharing and
 * saving both go through run(), which captures the page in view and records the outcome in flags
 * that updateControls() turns into a message. While _busy is set, the shape, the amounts and the
 * page cannot change, so the captured view stays in place until the run ends.
 */
#include "features/share_card/presentation/widgets/share_card_sheet.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/share/share_position_origin.h"
#include "core/shell/shell_providers.h"
#include "features/share_card/domain/share_card_data.h"
#include "features/share_card/presentation/widgets/share_card_capture_service.h"
#include "features/share_card/presentation/widgets/share_card_view.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace quillet {

namespace {
// Stored in the user's preferences, so renaming it would lose the choice already made.
const QString kHideAmountKey = QStringLiteral("share_card_hide_amount");
constexpr int kShareSheetWidth = 440;
// A page is 378 wide (440 × 0.86, rounded) in a pager 400 wide, so a strip of each neighbour stays
// in view.
constexpr qreal kSharePageFraction = 0.86;

QStringList shareCardTypeKeys(const QList<ShareCard>& cards) {
    QStringList keys;
    for (const ShareCard& card : cards) keys << shareCardTypeKey(card.type);
    return keys;
}
}  // namespace

// The container is kept by reference and read again on each rebuild, so it must outlive the sheet.
ShareCardSheet::ShareCardSheet(ProviderContainer& container, ShareCardSheetSource source, QWidget* parent)
    : SheetFrame(QStringLiteral("share_card_sheet"), parent, kShareSheetWidth),
      _container(container),
      _source(std::move(source)),
      _capture(std::make_shared<ShareCardCaptureService>(container.read(shareCardCaptureOperationsProvider))) {
    try {
        // Must come before the cards are built, because the choice is part of their input. A
        // failing read leaves amounts shown.
        _hideAmounts = container.read(sharedPreferencesProvider)->boolValue(kHideAmountKey, false);
    } catch (const std::exception& error) {
        log::warning(u"ShareCard", QStringLiteral("[ShareCard] hide-amount preference not read: ") + messageOf(error));
    }
    // Built here for the open event, which logs their number and kinds; rebuild() then builds them
    // again from the same inputs.
    _cards = buildCards();
    AnalyticsService::instance().logShareCardOpen(_source.entry, int(_cards.size()), shareCardTypeKeys(_cards));
    rebuild();
}

ShareCardSheet::~ShareCardSheet() = default;

// The order of the blocks is the order of the pages. Each builder may return nothing, and its card
// is then left out, so the list can be empty even when a source is given.
QList<ShareCard> ShareCardSheet::buildCards() const {
    // The inputs hold only a raw pointer to the formatter, so this shared pointer must live until
    // the last builder has run.
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    const ShareCardInputs inputs{_hideAmounts, _source.periodDays, _source.inProgress, _source.periodLabel, formatter.get()};
    QList<ShareCard> cards;
    if (_source.customStatus)
        if (auto data = buildCustomBudgetCardData(*_source.customStatus, _source.categories, inputs)) cards << ShareCard::of(*data);
    if (_source.summary) {
        const PeriodLedgerSummary& summary = *_source.summary;
        if (auto data = buildPeriodSummaryCardData(summary, _source.categories, inputs)) cards << ShareCard::of(*data);
        // An expense total of 0 with an excluded total of 5 counts as activity; with both at 0 it
        // does not, whatever was earned.
        const bool activity = summary.expenseTotal >= 1 || summary.excludedTotal > 0;  // income alone is no activity
        if (auto data = buildNoSpendCardData(summary.noSpendDays, activity, inputs)) cards << ShareCard::of(*data);
    }
    if (_source.review) {
        if (auto data = buildBudgetReviewCardData(*_source.review, inputs)) cards << ShareCard::of(*data);
        // A review decides activity by its total spent alone.
        if (auto data = buildNoSpendCardData(_source.review->noSpendDays, _source.review->totalSpent > 0, inputs))
            cards << ShareCard::of(*data);
    }
    return cards;
}

// Views already deleted are skipped, so the list can be shorter than the cards.
QList<ShareCardView*> ShareCardSheet::pageViews() const {
    QList<ShareCardView*> views;
    for (const QPointer<ShareCardView>& view : _views)
        if (view) views << view.data();
    return views;
}

// Replaces the whole content with one for the current cards, shape and amounts. The page index is
// kept where possible, so the user stays on the same page after a change.
void ShareCardSheet::rebuild() {
    _cards = buildCards();
    // The new list may be shorter: index 2 with two cards becomes 1. The inner max keeps the upper
    // bound at 0 for an empty list, since clamp needs a lower bound no greater than the upper.
    _pageIndex = std::clamp(_pageIndex, 0, std::max(int(_cards.size()) - 1, 0));
    // The old controls may be sending the signal that led here.
    if (_content) {
        // Deletion waits for the event loop, so the old content is hidden and taken out of the
        // layout now; otherwise it would take up room beside the new one.
        _content->hide();
        body()->removeWidget(_content);
        _content->deleteLater();
    }
    // All of these point into the old content. Clearing them also makes eventFilter() ignore late
    // events from the old pages.
    _pages.clear();
    _views.clear();
    _dots.clear();
    _square = _story = nullptr;
    _hideSwitch = nullptr;
    _message = nullptr;
    _saveButton = _shareButton = nullptr;
    _spinner = nullptr;
    _pager = nullptr;
    _content = new QWidget(this);
    _content->setObjectName(QStringLiteral("share_card_sheet_content"));
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    body()->addWidget(_content);
    const AppColors& colours = AppColors::of(this);

    // This branch returns with the control pointers still null, so code that uses them must first
    // check for an empty list, as updateControls() does.
    if (_cards.isEmpty()) {
        auto* icon = new QLabel(_content);
        icon->setObjectName(QStringLiteral("share_card_empty_icon"));
        icon->setPixmap(IconFont::icon(QStringLiteral("receipt_long"), colours.textSecondary, 40).pixmap(40, 40));
        icon->setAlignment(Qt::AlignHCenter);
        column->addSpacing(24);
        column->addWidget(icon);
        QLabel* text = plainLabel(tr3(QStringLiteral("아직 기록이 없어 공유 카드를 만들 수 없어요"),
                                      QStringLiteral("まだ記録がないため共有カードを作成できません"),
                                      QStringLiteral("No records yet — there's nothing to share.")),
                                  QStringLiteral("share_card_empty_text"), _content, 14);
        text->setAlignment(Qt::AlignHCenter);
        text->setWordWrap(true);
        column->addWidget(text);
        column->addSpacing(32);
        return;
    }

    column->addWidget(sheetTitle(tr3(QStringLiteral("공유 카드"), QStringLiteral("共有カード"), QStringLiteral("Share Card")),
                                 QStringLiteral("share_card_title"), _content));

    auto* controls = new QHBoxLayout;
    auto* shapes = new QButtonGroup(_content);
    shapes->setExclusive(true);
    const auto shapeButton = [&](const QString& label, const QString& name, ShareCardRatio ratio) {
        auto* button = new QPushButton(label, _content);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setChecked(_ratio == ratio);
        button->setFixedHeight(30);
        shapes->addButton(button);
        // clicked comes only from a real click, not from setChecked, so building the buttons does
        // not start another rebuild.
        connect(button, &QPushButton::clicked, this, [this, ratio] { setRatio(ratio); });
        controls->addWidget(button);
        return button;
    };
    _square = shapeButton(QStringLiteral("1:1"), QStringLiteral("share_card_ratio_square"), ShareCardRatio::square);
    _story = shapeButton(QStringLiteral("9:16"), QStringLiteral("share_card_ratio_story"), ShareCardRatio::story);
    controls->addStretch(1);
    _hideSwitch = new QCheckBox(tr3(QStringLiteral("금액 숨기기"), QStringLiteral("金額を隠す"), QStringLiteral("Hide amounts")), _content);
    _hideSwitch->setObjectName(QStringLiteral("share_card_hide_amounts"));
    // Puts the box to the right of its text.
    _hideSwitch->setLayoutDirection(Qt::RightToLeft);
    // Set before connecting, because toggled also fires for changes made in code.
    _hideSwitch->setChecked(_hideAmounts);
    connect(_hideSwitch, &QCheckBox::toggled, this, [this](bool hidden) { setAmountHidden(hidden); });
    controls->addWidget(_hideSwitch);
    column->addLayout(controls);

    const int pagerWidth = kShareSheetWidth - 40;
    const int pageWidth = qRound(kShareSheetWidth * kSharePageFraction);
    const int pageHeight = _ratio == ShareCardRatio::square ? 300 : 380;
    _pager = new QWidget(_content);
    _pager->setObjectName(QStringLiteral("share_card_pager"));
    _pager->setFixedSize(pagerWidth, pageHeight);
    const QSize cardSize = ShareCardView::cardSize(_ratio);
    // Fits the card into the page with 16 to spare in each direction and never enlarges it. A
    // square card of 360 × 360 is limited by height: (300 - 16) / 360 gives about 0.79, while the
    // width alone would allow 1.
    const qreal scale = std::min({1.0, (pageWidth - 16.0) / cardSize.width(), (pageHeight - 16.0) / cardSize.height()});
    for (const ShareCard& card : _cards) {
        auto* page = new QWidget(_pager);
        page->setObjectName(QStringLiteral("share_card_page"));
        page->setFixedSize(pageWidth, pageHeight);
        // Presses and wheel turns on a page reach eventFilter() this way.
        page->installEventFilter(this);
        auto* view = new ShareCardView(card, _ratio, page);
        view->setDisplayScale(scale);
        // The width and height already include the display scale, so the scale must be set first.
        view->move((pageWidth - view->width()) / 2, (pageHeight - view->height()) / 2);
        auto* shadow = new QGraphicsDropShadowEffect(view);
        shadow->setBlurRadius(16);
        shadow->setOffset(0, 3);
        shadow->setColor(QColor(0, 0, 0, 40));
        view->setGraphicsEffect(shadow);
        // Pages and views are appended together in card order; run() and placePages() rely on the
        // same index meaning the same card.
        _pages << page;
        _views << view;
    }
    column->addWidget(_pager, 0, Qt::AlignHCenter);
    placePages();

    // A single card has nothing to page through, so _dots stays empty.
    if (_cards.size() >= 2) {
        auto* dots = new QHBoxLayout;
        dots->setSpacing(6);
        dots->addStretch(1);
        for (qsizetype i = 0; i < _cards.size(); ++i) {
            auto* dot = new QWidget(_content);
            dot->setObjectName(QStringLiteral("share_card_dot"));
            dot->setFixedSize(6, 6);
            dots->addWidget(dot);
            _dots << dot;
        }
        dots->addStretch(1);
        column->addLayout(dots);
    }

    _message = plainLabel(QString(), QStringLiteral("share_card_message"), _content, 13);
    _message->setAlignment(Qt::AlignHCenter);
    column->addWidget(_message);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    _saveButton = new QPushButton(IconFont::icon(QStringLiteral("download"), colours.textPrimary, 18),
                                  tr3(QStringLiteral("저장"), QStringLiteral("保存"), QStringLiteral("Save")), _content);
    _saveButton->setObjectName(QStringLiteral("share_card_save"));
    _saveButton->setFixedHeight(44);
    connect(_saveButton, &QPushButton::clicked, this, [this] { fireAndForget(save(), QStringLiteral("[ShareCard]")); });
    _shareButton = new QPushButton(IconFont::icon(QStringLiteral("share"), Qt::white, 18),
                                   tr3(QStringLiteral("이미지 공유"), QStringLiteral("画像を共有"), QStringLiteral("Share image")),
                                   _content);
    _shareButton->setObjectName(QStringLiteral("share_card_share"));
    _shareButton->setFixedHeight(44);
    _shareButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 10px; font-weight: 600; }")
                                    .arg(cssColour(AppColors::primary)));
    // The layout centres the spinner inside the button; updateControls() removes the text and icon
    // while it shows, so they don't overlap.
    auto* shareLayout = new QHBoxLayout(_shareButton);
    shareLayout->setContentsMargins(0, 0, 0, 0);
    _spinner = new ProgressSpinner(18, _shareButton);
    _spinner->setObjectName(QStringLiteral("share_card_busy"));
    _spinner->setColour(Qt::white);
    shareLayout->addWidget(_spinner, 0, Qt::AlignCenter);
    connect(_shareButton, &QPushButton::clicked, this, [this] { fireAndForget(share(), QStringLiteral("[ShareCard]")); });
    buttons->addWidget(_saveButton, 1);
    buttons->addWidget(_shareButton, 1);
    column->addLayout(buttons);
    // The spinner, dots and message get their first state here, so this must follow the creation
    // of all controls.
    updateControls();
}

// Lays the pages side by side with the current one centred. With three cards and index 1 the x
// positions are -367, 11 and 389 in a pager 400 wide, so 11 of each neighbour shows at the edges.
void ShareCardSheet::placePages() {
    if (!_pager) return;
    for (qsizetype i = 0; i < _pages.size(); ++i) {
        QWidget* page = _pages[i];
        const int x = (_pager->width() - page->width()) / 2 + int(i - _pageIndex) * page->width();
        page->move(x, 0);
    }
}

// Brings the controls in line with _busy, the page index and the outcome flags. Call it after
// changing any of them, since nothing else refreshes the widgets.
void ShareCardSheet::updateControls() {
    // Without cards none of the controls below exist.
    if (_cards.isEmpty()) return;
    for (QWidget* control : std::initializer_list<QWidget*>{_square, _story, _hideSwitch, _saveButton, _shareButton, _pager})
        control->setEnabled(!_busy);
    for (qsizetype i = 0; i < _dots.size(); ++i) {
        QColor colour = AppColors::primary;
        if (i != _pageIndex) colour = AppColors::of(this).textHint;
        _dots[i]->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(cssColour(colour)));
    }
    _spinner->setVisible(_busy);
    _shareButton->setText(_busy ? QString()
                                : tr3(QStringLiteral("이미지 공유"), QStringLiteral("画像を共有"), QStringLiteral("Share image")));
    _shareButton->setIcon(_busy ? QIcon() : IconFont::icon(QStringLiteral("share"), Qt::white, 18));
    QString text;
    QColor colour = AppColors::danger;
    // run() clears all three flags and then sets at most one, so the order of these tests hides no
    // message.
    if (_saved) {
        text = tr3(QStringLiteral("갤러리에 저장했어요"), QStringLiteral("ギャラリーに保存しました"), QStringLiteral("Saved to gallery"));
        colour = AppColors::success;
    } else if (_saveFailed) {
        text = tr3(QStringLiteral("저장에 실패했어요. 사진 접근 권한을 확인해주세요"),
                   QStringLiteral("保存に失敗しました。写真へのアクセス権限をご確認ください"),
                   QStringLiteral("Couldn't save. Please check photo permissions"));
    } else if (_shareFailed) {
        text = tr3(QStringLiteral("이미지 공유에 실패했어요"), QStringLiteral("画像の共有に失敗しました"),
                   QStringLiteral("Couldn't share the image"));
    }
    _message->setText(text);
    _message->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(colour)));
    // A hidden label takes no room in the layout, so the buttons move up when there is nothing to
    // say.
    _message->setVisible(!text.isEmpty());
}

void ShareCardSheet::clearMessages() { _shareFailed = _saveFailed = _saved = false; }

void ShareCardSheet::setRatio(ShareCardRatio ratio) {
    // A rebuild deletes the views, including one that is being captured, so it has to wait until
    // the run ends.
    if (_busy) return;
    _ratio = ratio;
    // An earlier outcome belongs to a card drawn in another shape, so its message goes.
    clearMessages();
    rebuild();
}

void ShareCardSheet::setAmountHidden(bool hidden) {
    // An unchanged value returns early, which saves a rebuild and a write to the preferences.
    if (_busy || hidden == _hideAmounts) return;
    _hideAmounts = hidden;
    clearMessages();
    rebuild();
    // Stored without waiting; a failing write keeps only this sheet's choice.
    try {
        _container.read(sharedPreferencesProvider)->setBool(kHideAmountKey, hidden);
    } catch (const std::exception& error) {
        log::warning(u"ShareCard", QStringLiteral("[ShareCard] hide-amount preference not stored: ") + messageOf(error));
    }
}

void ShareCardSheet::setPageIndex(int index) {
    if (_busy || _cards.isEmpty()) return;
    // Going past either end stays on the last or first page, so callers can pass the index plus or
    // minus one unchecked.
    _pageIndex = std::clamp(index, 0, int(_cards.size()) - 1);
    placePages();
    updateControls();
}

// Pressing a neighbour's visible strip brings it into view, and the wheel turns pages.
bool ShareCardSheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const qsizetype index = _pages.indexOf(static_cast<QWidget*>(watched));
        // indexOf gives -1 for an object that is no page. A press on the current page is left to
        // the normal handling.
        if (index >= 0 && index != _pageIndex) {
            setPageIndex(int(index));
            return true;
        }
    }
    if (event->type() == QEvent::Wheel && _pages.contains(static_cast<QWidget*>(watched))) {
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        // Sideways movement wins over vertical when both are present. A positive delta goes back,
        // so a y of -120 turns to the next page; the size of the delta does not matter.
        const int step = (delta.x() != 0 ? delta.x() : delta.y()) > 0 ? -1 : 1;
        setPageIndex(_pageIndex + step);
        // Consumed even at the first or last page, so the wheel does not act on anything behind
        // the page.
        return true;
    }
    return SheetFrame::eventFilter(watched, event);
}

void ShareCardSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        setPageIndex(_pageIndex + (event->key() == Qt::Key_Left ? -1 : 1));
        return;
    }
    SheetFrame::keyPressEvent(event);
}

QCoro::Task<void> ShareCardSheet::share() { return run(ShareCardAction::share); }
QCoro::Task<void> ShareCardSheet::save() { return run(ShareCardAction::save); }

// Captures the card in view, shares or saves it, and reports the outcome. The sheet can be deleted
// at each co_await, so self is checked after every one before a member is touched.
QCoro::Task<void> ShareCardSheet::run(ShareCardAction action) {
    if (_busy || _cards.isEmpty()) co_return;
    const int index = std::clamp(_pageIndex, 0, int(_cards.size()) - 1);
    QPointer<ShareCardView> boundary = index < _views.size() ? _views[index] : nullptr;
    if (!boundary) co_return;
    // The card, keys and settings are copied before the first wait, so the events describe what
    // was chosen at the click.
    const ShareCard card = _cards[index];
    const QString typeKey = shareCardTypeKey(card.type);
    const QString ratioKey = shareCardRatioKey(_ratio);
    const bool hidden = _hideAmounts;
    const QString entry = _source.entry;
    QPointer<ShareCardSheet> self = this;
    // Set before the first suspension, so a second click returns at the top instead of starting
    // another capture.
    _busy = true;
    clearMessages();
    updateControls();
    // Let the busy state show before the capture takes the thread.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self) co_return;
    // The sheet may close while this runs; the service lives on until it ends.
    const std::shared_ptr<ShareCardCaptureService> capture = _capture;
    // The origin covers the whole sheet and is worked out only after self is known to be alive.
    const QRectF origin = shareOriginFrom(QSizeF(size()), QRectF(rect()));
    if (action == ShareCardAction::share) {
        const Result<ShareCardShareStatus> result = co_await capture->captureAndShare(boundary, typeKey, self.data(), origin);
        if (!self) co_return;
        // A dismissed share matches neither branch: no event is logged and no message appears.
        if (result && result.value() == ShareCardShareStatus::success) {
            AnalyticsService::instance().logShareCardShared(typeKey, ratioKey, hidden, entry);
        } else if (!result) {
            log::info(u"ShareCard", QStringLiteral("[ShareCard] share failed: ") + result.message());
            _shareFailed = true;
            AnalyticsService::instance().logShareCardFailed(QStringLiteral("share"), typeKey, ratioKey, entry);
        }
    } else {
        const Result<QString> result = co_await capture->captureAndSave(boundary, typeKey);
        // If the sheet closed meanwhile, the file may still have been saved, but no event is
        // logged for it.
        if (!self) co_return;
        if (result) {
            _saved = true;
            AnalyticsService::instance().logShareCardSaved(typeKey, ratioKey, hidden, entry);
        } else {
            log::info(u"ShareCard", QStringLiteral("[ShareCard] save failed: ") + result.message());
            _saveFailed = true;
            AnalyticsService::instance().logShareCardFailed(QStringLiteral("save"), typeKey, ratioKey, entry);
        }
    }
    // Each path on which the sheet survives must reach this point, or its controls would stay
    // disabled.
    _busy = false;
    updateControls();
}

QCoro::Task<void> showShareCardSheet(QWidget* parent, ProviderContainer& container, ShareCardSheetSource source) {
    // Held as a QPointer, which turns null if the sheet is deleted during the wait.
    QPointer<SheetFrame> sheet = new ShareCardSheet(container, std::move(source), parent);
    co_await SheetFrame::openAndWait(sheet);
}

}  // namespace quillet

/*
 * Collects the name of a new separate ledger and delivers it through a single `finished()` signal,
 * with `result()` either filled or empty. `push()` builds the screen, as a navigator page or as a
 * window of its own, and waits for that signal. Every way out ends in `finish()`: `submit()`
 * stores the request first, while back, Escape and closing go through the input check and may wait
 * for `confirmDiscard()`. `_finished` makes the end happen once, and `_asking` keeps a second
 * question from opening over the first.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_create_screen.h"

#include "base/fire_and_forget.h"
#include "core/router/navigator.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/centred_scroll_column.h"
#include "widgets/confirm_overlay.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

namespace {
constexpr int kCreateScreenMaxWidth = 560;
}  // namespace

SharedLedgerCreateScreen::SharedLedgerCreateScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shared_ledger_create_screen"));
    setAttribute(Qt::WA_StyledBackground);
    const AppColors& colours = AppColors::of(this);
    const QString title = tr3(QStringLiteral("별도 가계부 만들기"), QStringLiteral("サブ家計簿を作成"), QStringLiteral("Create separate ledger"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* header = new PageHeader(title, this);
    // Back goes through `requestClose()` instead of popping directly, so typed text is not lost
    // without a question.
    header->setBackAction([this] { requestClose(); });
    outer->addWidget(header);
    QVBoxLayout* column = addCentredScrollColumn(outer, kCreateScreenMaxWidth, QMargins(24, 24, 24, 24),
                                                 QStringLiteral("shared_ledger_create_column"));
    column->addWidget(plainLabel(tr3(QStringLiteral("별도 가계부 이름"), QStringLiteral("サブ家計簿名"), QStringLiteral("Separate ledger name")),
                                 QStringLiteral("shared_ledger_create_label"), this, 13, QFont::DemiBold));
    column->addSpacing(6);
    _field = new QLineEdit(this);
    _field->setObjectName(QStringLiteral("shared_ledger_create_name"));
    // The field cuts typed or pasted text at this length, so the counter cannot pass its own
    // maximum.
    _field->setMaxLength(SharedLedgerCreateRequest::kMaxNameLength);
    _field->setPlaceholderText(tr3(QStringLiteral("예: 우리집 가계부"), QStringLiteral("例: わが家の家計簿"), QStringLiteral("E.g. Our home budget")));
    _field->setAccessibleName(tr3(QStringLiteral("별도 가계부 이름"), QStringLiteral("サブ家計簿名"), QStringLiteral("Separate ledger name")));
    _field->setMinimumHeight(44);
    column->addWidget(_field);
    column->addSpacing(4);
    _counter = colouredLine(QString(), QStringLiteral("shared_ledger_create_counter"), this, 12, QFont::Normal, colours.textSecondary);
    _counter->setAlignment(Qt::AlignRight);
    column->addWidget(_counter);
    column->addSpacing(12);
    QLabel* note = mutedLabel(tr3(QStringLiteral("예산은 필수가 아니에요. 나중에 별도 가계부 관리에서 언제든 설정할 수 있어요."),
                                  QStringLiteral("予算は必須ではありません。あとでサブ家計簿の管理からいつでも設定できます。"),
                                  QStringLiteral("A budget is not required — you can set one anytime in Separate ledger management.")),
                              QStringLiteral("shared_ledger_create_note"), this);
    column->addWidget(note);
    column->addStretch(1);

    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(24, 12, 24, 24);
    _submit = new QPushButton(title, bottom);
    _submit->setObjectName(QStringLiteral("shared_ledger_create_submit"));
    _submit->setFixedHeight(52);
    // 48 is the 24 pixel margin on both sides: 560 - 48 leaves the button at most 512 wide.
    _submit->setMaximumWidth(kCreateScreenMaxWidth - 48);
    _submit->setCursor(Qt::PointingHandCursor);
    _submit->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:12px;font-size:16px;font-weight:700;}"
                                          "QPushButton:disabled{background:%2;color:%3;}")
                               .arg(AppColors::primary.name(), cssColour(colours.surfaceMuted), colours.textHint.name()));
    _submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button takes the width first; once it reaches its maximum, the rest goes to these two
    // stretches in equal parts and centres it.
    bottomLayout->addStretch(0);
    bottomLayout->addWidget(_submit, 1);
    bottomLayout->addStretch(0);
    outer->addWidget(bottom);

    connect(_field, &QLineEdit::textChanged, this, &SharedLedgerCreateScreen::refresh);
    // Enter reaches `submit()` even while the button is disabled, which is why `submit()` checks
    // the name itself.
    connect(_field, &QLineEdit::returnPressed, this, &SharedLedgerCreateScreen::submit);
    connect(_submit, &QPushButton::clicked, this, &SharedLedgerCreateScreen::submit);
    // No `textChanged` has fired yet, so this call sets the first counter text and the button's
    // first state.
    refresh();
    _field->setFocus();
}

bool SharedLedgerCreateScreen::canSubmit() const { return SharedLedgerCreateRequest::acceptsName(_field->text()); }

// Spaces alone do not count as input, so a field holding only blanks closes without a question.
bool SharedLedgerCreateScreen::hasInput() const { return !_field->text().trimmed().isEmpty(); }

void SharedLedgerCreateScreen::refresh() {
    // Counts the text as typed, outer spaces included: " Home " counts as 6, although `submit()`
    // hands back the 4 characters of "Home".
    _counter->setText(QStringLiteral("%1/%2").arg(_field->text().size()).arg(SharedLedgerCreateRequest::kMaxNameLength));
    _submit->setEnabled(canSubmit());
}

void SharedLedgerCreateScreen::submit() {
    if (!canSubmit() || _finished) return;
    // The result must be stored before `finish()`, because the handler connected in `push()` reads
    // it while the signal is being emitted.
    _result = SharedLedgerCreateRequest{_field->text().trimmed()};
    finish();
}

void SharedLedgerCreateScreen::finish() {
    if (_finished) return;
    // Set before the signal goes out, so a close event or second request caused by a listener
    // finds the screen already finished.
    _finished = true;
    emit finished();
}

void SharedLedgerCreateScreen::requestClose() {
    // While the question is open, further back or close requests are dropped; the answer to the
    // open one decides.
    if (_finished || _asking) return;
    if (!hasInput()) {
        finish();
        return;
    }
    fireAndForget(confirmDiscard(), QStringLiteral("SharedLedgerCreateScreen"));
}

QCoro::Task<void> SharedLedgerCreateScreen::confirmDiscard() {
    // The screen can be destroyed while the question is open, so no member may be touched after
    // the wait until this pointer has been checked.
    QPointer<SharedLedgerCreateScreen> self(this);
    _asking = true;
    // Built before the wait: g++ 12 destroys temporaries of an awaited call twice.
    ConfirmOverlay::Question question{
        QStringLiteral("shared_ledger_create_discard"),
        tr3(QStringLiteral("변경사항을 버릴까요?"), QStringLiteral("変更を破棄しますか？"), QStringLiteral("Discard changes?")),
        tr3(QStringLiteral("저장하지 않은 변경사항이 사라져요."), QStringLiteral("保存されていない変更は失われます。"),
            QStringLiteral("Your unsaved changes will be lost.")),
        tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
        tr3(QStringLiteral("나가기"), QStringLiteral("破棄"), QStringLiteral("Discard")), AppColors::danger};
    const bool discard = co_await ConfirmOverlay::ask(this, std::move(question));
    if (!self) co_return;
    // Cleared after either answer: on Cancel the screen stays, and the next close request must be
    // able to ask again.
    _asking = false;
    if (discard) finish();
}

void SharedLedgerCreateScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        requestClose();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SharedLedgerCreateScreen::closeEvent(QCloseEvent* event) {
    // Shown as a window of its own: the window's close button asks too.
    if (!_finished && hasInput()) {
        // The window has to stay open until the question is answered. On Discard, `finish()` ends
        // the wait in `push()`, which then hides the window.
        event->ignore();
        requestClose();
        return;
    }
    // Closing the window must also emit `finished()`, or `push()` would keep waiting. After an
    // earlier finish this call does nothing.
    finish();
    QWidget::closeEvent(event);
}

void SharedLedgerCreateScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The focus is set again once the show event has been handled, as the constructor's call came
    // before the screen was visible. The guarded pointer covers a field destroyed before the timer
    // fires.
    QTimer::singleShot(0, _field, [field = QPointer<QLineEdit>(_field)] {
        if (field) field->setFocus();
    });
}

// Uses the navigator around `from`, then the root one, and opens a modal window only if neither
// has a widget.
QCoro::Task<std::optional<SharedLedgerCreateRequest>> SharedLedgerCreateScreen::push(QWidget* from) {
    Navigator* navigator = Navigator::of(from);
    if (!navigator) navigator = desktopRootNavigatorKey.currentNavigator();
    if (!navigator || !navigator->widget()) {
        QPointer<SharedLedgerCreateScreen> screen = new SharedLedgerCreateScreen(from);
        screen->setWindowFlag(Qt::Window);
        screen->setWindowModality(Qt::WindowModal);
        screen->show();
        // A signal that has already been emitted would never end the wait, so the flag is checked
        // first.
        if (!screen->_finished) co_await qCoro(screen.data(), &SharedLedgerCreateScreen::finished);
        // `from` owns the window and may take it down during the wait; that counts as leaving
        // without a name.
        if (!screen) co_return std::nullopt;
        // Copied out before the screen is scheduled for deletion. `deleteLater()` is used because
        // the wait can end inside the screen's own signal.
        const std::optional<SharedLedgerCreateRequest> result = screen->result();
        screen->hide();
        screen->deleteLater();
        co_return result;
    }
    auto* screen = new SharedLedgerCreateScreen;
    // Shared between the handler and this coroutine, so the answer can still be read after the
    // page is gone. It stays empty if the page goes away without `finished()`.
    auto result = std::make_shared<std::optional<SharedLedgerCreateRequest>>();
    QPointer<QWidget> host(navigator->widget());
    connect(screen, &SharedLedgerCreateScreen::finished, screen, [screen, result, host, navigator] {
        *result = screen->result();
        // Pops only while this screen is on top; otherwise the call would close another page in
        // its place.
        if (host && navigator->topScreen() == screen) navigator->pop();
    });
    QCoro::Task<QVariant> page = navigator->pushScreenForResult(screen, QStringLiteral("/settings/shared-ledger/create"), PageKind::bottom);
    // The navigator's own back requests (Escape, the back key) go to the screen's question.
    navigator->setPopGuard(screen, [guarded = QPointer<SharedLedgerCreateScreen>(screen)] {
        // Queued, so the question opens after the navigator has finished its own back handling.
        // Returning false refuses that pop, and the screen leaves later through `finished()`.
        if (guarded) QMetaObject::invokeMethod(guarded, &SharedLedgerCreateScreen::requestClose, Qt::QueuedConnection);
        return false;
    });
    co_await std::move(page);
    co_return *result;
}

}  // namespace quillet

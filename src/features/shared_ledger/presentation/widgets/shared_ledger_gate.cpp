#include "features/shared_ledger/presentation/widgets/shared_ledger_gate.h"

#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "widgets/progress_spinner.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

SharedLedgerGate::SharedLedgerGate(ProviderContainer& container, QString title, Builder builder, QWidget* parent)
    : QStackedWidget(parent), _container(container), _title(std::move(title)), _builder(std::move(builder)) {
    setObjectName(QStringLiteral("shared_ledger_gate"));
    container.listen(sharedLedgerAccessProvider, this, [this](const auto&) { render(); });
    render();
}

void SharedLedgerGate::rebuild() {
    if (_content) removeWidget(_content);
    dropContent();
    render();
}

void SharedLedgerGate::dropContent() {
    if (_content) _content->deleteLater();
    _content = nullptr;
    _shown.reset();
}

void SharedLedgerGate::render() {
    while (count() > 0) {
        QWidget* page = widget(0);
        removeWidget(page);
        if (page != _content) page->deleteLater();
    }
    const AsyncValue<SharedLedgerAccess> access = _container.read(sharedLedgerAccessProvider);
    if (access.isFirstLoad()) {
        dropContent();
        auto* loading = new QWidget(this);
        auto* layout = new QVBoxLayout(loading);
        layout->addWidget(new ProgressSpinner(32, loading), 0, Qt::AlignCenter);
        setCurrentIndex(addWidget(loading));
        return;
    }
    if (!access.hasValue() || std::holds_alternative<SharedLedgerAccessError>(*access)) {
        dropContent();
        setCurrentIndex(addWidget(errorView()));
        return;
    }
    const auto* ready = std::get_if<SharedLedgerAccessReady>(&*access);
    if (!ready) {
        dropContent();
        const bool needsAccount = std::holds_alternative<SharedLedgerAccessAccountRequired>(*access);
        setCurrentIndex(addWidget(messageView(
            needsAccount ? tr3(QStringLiteral("별도 가계부를 쓰려면 로그인하세요."), QStringLiteral("サブ家計簿を使うにはログインしてください。"),
                               QStringLiteral("Sign in to use separate ledgers."))
                         : tr3(QStringLiteral("아직 별도 가계부가 없어요."), QStringLiteral("まだサブ家計簿がありません。"),
                               QStringLiteral("You have no separate ledger yet.")))));
        return;
    }
    // A refresh that only moved time stamps keeps the content.
    const auto sameGroups = [](const SharedLedgerAccessReady& a, const SharedLedgerAccessReady& b) {
        if (a.groups.size() != b.groups.size() || a.selectedGroup.id != b.selectedGroup.id) return false;
        for (qsizetype i = 0; i < a.groups.size(); ++i)
            if (a.groups[i].id != b.groups[i].id || a.groups[i].name != b.groups[i].name) return false;
        return true;
    };
    const bool sameAccess = _shown && sameGroups(*_shown, *ready);
    if (!_content || !sameAccess) {
        if (_content) _content->deleteLater();
        _content = _builder(*ready, this);
        _shown = *ready;
    }
    setCurrentIndex(addWidget(_content));
}

QWidget* SharedLedgerGate::messageView(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QWidget* SharedLedgerGate::errorView() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("shared_ledger_gate_error"));
    auto* layout = new QVBoxLayout(view);
    layout->addStretch();
    auto* heading = new QLabel(_title, view);
    heading->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;"));
    layout->addWidget(heading, 0, Qt::AlignCenter);
    auto* text = new QLabel(tr3(QStringLiteral("별도 가계부 정보를 불러오지 못했어요."),
                                QStringLiteral("サブ家計簿情報を読み込めませんでした。"),
                                QStringLiteral("Could not load separate ledger information.")),
                            view);
    text->setStyleSheet(QStringLiteral("color:%1;").arg(AppColors::of(this).textSecondary.name()));
    layout->addWidget(text, 0, Qt::AlignCenter);
    auto* retry = new QPushButton(tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), view);
    retry->setObjectName(QStringLiteral("shared_ledger_gate_retry"));
    connect(retry, &QPushButton::clicked, this, [this] { _container.invalidate(sharedLedgerAccessProvider); });
    layout->addWidget(retry, 0, Qt::AlignCenter);
    layout->addStretch();
    return view;
}

}  // namespace quillet

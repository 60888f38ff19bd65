/*
 * Turns typing in a field into a list of completions. A text change starts a timer, its timeout
 * starts `fetch`, and the answer, if the field still holds the same query and the focus, ends in
 * `open` or `close`. `_pendingQuery` is what the timer will ask for, `_shownQuery` what the list
 * answers, and `_lastSelected` the last choice, kept so that putting it into the field does not
 * open the list again. The list is built at the first answer with items and afterwards only hidden
 * and shown.
 */
#include "widgets/entry_suggestion_anchor.h"

#include "base/fire_and_forget.h"
#include "platform/clock/clock.h"
#include "theme/app_colors.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStringListModel>
#include <QStyledItemDelegate>

namespace quillet {

std::vector<HighlightRun> suggestionHighlightRuns(const QString& suggestion, const QString& query) {
    // For "Coffee bean" and "fee" the match is at 3, giving "Cof", "fee" as the matched run, and "
    // bean". An empty query is caught first, because indexOf would find it at 0.
    const qsizetype at = query.isEmpty() ? -1 : suggestion.toLower().indexOf(query.toLower());
    if (at < 0) return {{suggestion, false}};
    std::vector<HighlightRun> runs;
    if (at > 0) runs.push_back({suggestion.left(at), false});
    runs.push_back({suggestion.mid(at, query.size()), true});
    if (at + query.size() < suggestion.size()) runs.push_back({suggestion.mid(at + query.size()), false});
    return runs;
}

namespace {

// Draws one suggestion row with the matched part in bold teal.
class SuggestionDelegate : public QStyledItemDelegate {
public:
    // Takes a pointer, not a copy, so that each paint highlights the query shown at that moment.
    // The query must outlive the delegate.
    SuggestionDelegate(const QString* query, QObject* parent) : QStyledItemDelegate(parent), _query(query) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const AppColors& colours = AppColors::of(qobject_cast<QWidget*>(parent()));
        painter->save();
        if (option.state & QStyle::State_MouseOver) painter->fillRect(option.rect, colours.surfaceMuted);
        QRect area = option.rect.adjusted(14, 0, -14, 0);
        const QString text = index.data().toString();
        int x = area.left();
        for (const HighlightRun& run : suggestionHighlightRuns(text, *_query)) {
            QFont font = option.font;
            font.setBold(run.matched);
            painter->setFont(font);
            painter->setPen(run.matched ? AppColors::primary : colours.textPrimary);
            const QFontMetrics metrics(font);
            // Each run is cut to the room the runs before it left, and the loop ends once the row
            // is full.
            const QString shown = metrics.elidedText(run.text, Qt::ElideRight, area.right() - x);
            painter->drawText(QRect(x, area.top(), area.right() - x, area.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
            x += metrics.horizontalAdvance(shown);
            if (x >= area.right()) break;
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), EntrySuggestionAnchor::kRowHeight);
    }

private:
    const QString* _query;
};

}  // namespace

EntrySuggestionAnchor::EntrySuggestionAnchor(QLineEdit* field, Fetch fetchSuggestions, Selected onSelected)
    : QObject(field), _field(field), _fetch(std::move(fetchSuggestions)), _onSelected(std::move(onSelected)) {
    _timer = Clock::current().createTimer(this);
    _timer->setSingleShot(true);
    connect(_timer.get(), &Timer::timeout, this, [this] {
        if (_field && _field->hasFocus()) fireAndForget(fetch(_pendingQuery), QStringLiteral("EntrySuggestionAnchor"));
    });
    connect(field, &QLineEdit::textChanged, this, &EntrySuggestionAnchor::onTextChanged);
    field->installEventFilter(this);
}

EntrySuggestionAnchor::~EntrySuggestionAnchor() {
    _timer->stop();
    // The list is a child of the window, not of this object. Left alone it could outlive the
    // anchor, and its delegate would point to a dead `_shownQuery`.
    delete _list;
}

bool EntrySuggestionAnchor::isOpen() const { return _list && _list->isVisible(); }

void EntrySuggestionAnchor::onTextChanged() {
    const QString query = _field->text().trimmed();
    // While the trimmed text equals the last choice the list stays closed; the first edit that
    // changes it forgets the choice and lets suggestions come again.
    if (_lastSelected && query != *_lastSelected) _lastSelected.reset();
    if (query.isEmpty() || _lastSelected) {
        _timer->stop();
        close();
        return;
    }
    // A trailing space changes the text but not the trimmed query, so the open list still fits and
    // nothing is fetched.
    if (isOpen() && query == _shownQuery) return;
    _timer->stop();
    _pendingQuery = query;
    _timer->start(kDebounceMs);
}

QCoro::Task<> EntrySuggestionAnchor::fetch(QString query) {
    // The anchor may be destroyed while the source is awaited. The query is a parameter by value
    // for a like reason: `_pendingQuery` may change meanwhile.
    QPointer<EntrySuggestionAnchor> self(this);
    QStringList result;
    try {
        result = co_await _fetch(query);
    } catch (...) {
        result.clear();  // a failing source simply has nothing to offer
    }
    // `self` is tested first, since the members may be read only if the anchor still lives. An
    // answer for "co" that arrives when the field reads "cof" is dropped, so late answers cannot
    // replace newer ones.
    if (!self || !_field || !_field->isVisible() || _field->text().trimmed() != query || !_field->hasFocus()) co_return;
    if (result.size() == 1 && result.first() == query) result.clear();
    _shownQuery = query;
    _items = result;
    if (_items.isEmpty()) {
        close();
    } else {
        open();
    }
}

void EntrySuggestionAnchor::open() {
    if (!_list) {
        QWidget* window = _field->window();
        _list = new QListView(window);
        _list->setObjectName(QStringLiteral("entry_suggestion_list"));
        _list->setFocusPolicy(Qt::NoFocus);  // clicking a row keeps the field focused
        _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        _list->setMouseTracking(true);
        _list->setUniformItemSizes(true);
        _model = new QStringListModel(_list);
        _list->setModel(_model);
        _list->setItemDelegate(new SuggestionDelegate(&_shownQuery, _list));
        const AppColors& colours = AppColors::of(_field);
        _list->setStyleSheet(QStringLiteral("QListView { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                 .arg(colours.surface.name(), colours.border.name()));
        connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { select(index.data().toString()); });
    }
    _model->setStringList(_items);
    place();
    _list->show();
    _list->raise();
}

void EntrySuggestionAnchor::place() {
    QWidget* window = _field->window();
    const int width = _field->width() > 0 ? _field->width() : 200;
    const int rows = std::min(static_cast<int>(_items.size()), kMaxVisibleRows);
    int height = rows * kRowHeight;
    const QPoint topLeft = _field->mapTo(window, QPoint(0, 0));
    const int roomAbove = topLeft.y() - kGap;
    // The list goes above the field unless not even one row fits there. With the field's top at
    // 150 there is room for 144: three rows (132) start at 12, while five rows (220) are cut to
    // 144 and start at 0.
    if (roomAbove < kRowHeight) {
        _list->setGeometry(topLeft.x(), topLeft.y() + _field->height() + kGap, width, height);
    } else {
        height = std::max(0, std::min(height, roomAbove));
        _list->setGeometry(topLeft.x(), topLeft.y() - kGap - height, width, height);
    }
}

void EntrySuggestionAnchor::close() {
    if (_list) _list->hide();
    _items.clear();
}

void EntrySuggestionAnchor::select(const QString& suggestion) {
    // Must be set before setText, which emits textChanged at once: `onTextChanged` then finds the
    // choice and does not start a new fetch.
    _lastSelected = suggestion;
    // Needed here too, because setText with an unchanged text emits no signal and a running timer
    // would go on.
    _timer->stop();
    _field->setText(suggestion);
    _field->setCursorPosition(static_cast<int>(suggestion.size()));
    _field->deselect();
    if (_onSelected) _onSelected(suggestion);
    close();
}

bool EntrySuggestionAnchor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field) {
        if (event->type() == QEvent::FocusOut) {
            _timer->stop();
            close();
        } else if (event->type() == QEvent::KeyPress && isOpen() &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            _timer->stop();
            close();
            // Escape is taken only while the list is open; otherwise it reaches the field as
            // usual.
            return true;
        } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            // The list is placed in the window's coordinates, so it does not follow the field by
            // itself.
            if (isOpen()) place();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillet

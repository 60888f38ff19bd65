#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QListView;
class QStringListModel;

namespace quillet {

class Timer;

// Offers completions under (or above) one text field of an entry form: after
// a pause of 150 ms in typing it asks its owner for suggestions that fit the
// trimmed text and lists them; a click puts one into the field. Escape or
// leaving the field closes the list. The field keeps the focus throughout.
class EntrySuggestionAnchor : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<QStringList>(QString query)>;
    using Selected = std::function<void(const QString&)>;

    EntrySuggestionAnchor(QLineEdit* field, Fetch fetchSuggestions, Selected onSelected);
    ~EntrySuggestionAnchor() override;

    static constexpr int kDebounceMs = 150;
    static constexpr int kRowHeight = 44;
    static constexpr int kMaxVisibleRows = 5;
    static constexpr int kGap = 6;

    bool isOpen() const;
    QStringList items() const { return _items; }
    QListView* list() const { return _list; }
    void select(const QString& suggestion);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTextChanged();
    QCoro::Task<> fetch(QString query);
    void close();
    void open();
    void place();

    QPointer<QLineEdit> _field;
    Fetch _fetch;
    Selected _onSelected;
    std::unique_ptr<Timer> _timer;
    QListView* _list = nullptr;
    QStringListModel* _model = nullptr;
    QStringList _items;
    QString _shownQuery;
    std::optional<QString> _lastSelected;
    QString _pendingQuery;
};

// The runs a suggestion is drawn in for the shown query: before the first
// case-insensitive match, the match (bold, teal), the rest. Empty runs are
// left out; no match (or no query) gives the whole text as one plain run.
struct HighlightRun {
    QString text;
    bool matched = false;
    bool operator==(const HighlightRun&) const = default;
};
std::vector<HighlightRun> suggestionHighlightRuns(const QString& suggestion, const QString& query);

}  // namespace quillet

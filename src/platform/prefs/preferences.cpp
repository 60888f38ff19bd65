/*
 * Keeps the preferences as one JSON object in memory and writes the whole object to the file after
 * a change. The constructor loads it; the getters read memory only and return none when a key is
 * missing or holds another JSON type. A setter changes memory, emits changed, then saves, so
 * listeners already read the new value while the file still has the old one. A false result means
 * the write failed; the value in memory stays changed.
 */
#include "platform/prefs/preferences.h"

#include "base/json.h"
#include "base/log.h"
#include "platform/paths/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace quillet {

// The value stays a JSON object: the constructor accepts nothing else from the file and clear()
// puts in an empty one. Lookup and erasing by key rely on this.
struct Preferences::Store {
    Json values = Json::object();
};

namespace {
const QString kTag = QStringLiteral("Prefs");
}

Preferences::Preferences(QString filePath, QObject* parent)
    : QObject(parent), _filePath(std::move(filePath)), _store(std::make_unique<Store>()) {
    QFile file(_filePath);
    // A missing file, as on a first start, is normal: the store stays empty and nothing is logged.
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        log::warning(kTag, QStringLiteral("Could not read preferences: ") + file.errorString());
        return;
    }
    Json parsed = parseJson(file.readAll());
    file.close();
    // The top level must be an object; a file holding just a list such as [1] is put aside too.
    if (parsed.is_object()) {
        _store->values = std::move(parsed);
        return;
    }
    log::warning(kTag, QStringLiteral("Preferences file is unreadable; keeping it aside and starting empty"));
    // QFile::rename() does not overwrite, so an earlier copy has to go first. Only the latest
    // damaged file is kept.
    QFile::remove(_filePath + QStringLiteral(".corrupt"));
    QFile::rename(_filePath, _filePath + QStringLiteral(".corrupt"));
}

// Defined here, where Store is a complete type, because destroying the owned store needs its
// definition. Nothing is written at this point; each change was saved when it was made.
Preferences::~Preferences() = default;

QString Preferences::defaultFilePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("preferences.json"));
}

namespace {
// The pointer leads into the store itself, so use it before the values change.
const Json* find(const Json& values, const QString& key) {
    auto it = values.find(key.toStdString());
    return it == values.end() ? nullptr : &*it;
}
}  // namespace

std::optional<bool> Preferences::getBool(const QString& key) const {
    const Json* value = find(_store->values, key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

std::optional<qint64> Preferences::getInt(const QString& key) const {
    const Json* value = find(_store->values, key);
    // Only whole numbers pass: a stored 3.0 gives none here, while getDouble() also accepts a
    // stored 3.
    if (!value || !value->is_number_integer()) return std::nullopt;
    return value->get<qint64>();
}

std::optional<double> Preferences::getDouble(const QString& key) const {
    const Json* value = find(_store->values, key);
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

std::optional<QString> Preferences::getString(const QString& key) const {
    const Json* value = find(_store->values, key);
    if (!value || !value->is_string()) return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const {
    const Json* value = find(_store->values, key);
    if (!value || !value->is_array()) return std::nullopt;
    QStringList list;
    for (const auto& item : *value) {
        // One item that is not text rejects the whole list: ["a", 1] gives none, not ["a"].
        if (!item.is_string()) return std::nullopt;
        list << QString::fromStdString(item.get<std::string>());
    }
    return list;
}

bool Preferences::setBool(const QString& key, bool value) {
    // Replaces a value of any type under the key. Setting an equal value still emits changed and
    // writes the file.
    _store->values[key.toStdString()] = value;
    Q_EMIT changed(key);
    return save();
}

bool Preferences::setInt(const QString& key, qint64 value) {
    _store->values[key.toStdString()] = value;
    Q_EMIT changed(key);
    return save();
}

bool Preferences::setDouble(const QString& key, double value) {
    _store->values[key.toStdString()] = value;
    Q_EMIT changed(key);
    return save();
}

bool Preferences::setString(const QString& key, const QString& value) {
    _store->values[key.toStdString()] = value.toStdString();
    Q_EMIT changed(key);
    return save();
}

bool Preferences::setStringList(const QString& key, const QStringList& value) {
    Json list = Json::array();
    for (const auto& item : value) list.push_back(item.toStdString());
    _store->values[key.toStdString()] = std::move(list);
    Q_EMIT changed(key);
    return save();
}

bool Preferences::remove(const QString& key) {
    // Removing a key that is not there counts as success, with no signal and no write.
    if (_store->values.erase(key.toStdString()) == 0) return true;
    Q_EMIT changed(key);
    return save();
}

bool Preferences::clear() {
    // The names are collected before the store is emptied, since the signals below need them.
    // Listeners see the store already empty at the first signal, and a value they set in reply is
    // part of the final save.
    const QStringList removed = keys();
    _store->values = Json::object();
    for (const auto& key : removed) Q_EMIT changed(key);
    return save();
}

bool Preferences::contains(const QString& key) const { return find(_store->values, key) != nullptr; }

QStringList Preferences::keys() const {
    QStringList result;
    for (auto it = _store->values.begin(); it != _store->values.end(); ++it) result << QString::fromStdString(it.key());
    return result;
}

// Writes even when nothing has changed, so it can repeat a save that failed earlier.
bool Preferences::flush() { return save(); }

bool Preferences::save() {
    // QSaveFile does not create folders. The result is not checked here because a missing folder
    // makes the open below fail, which is logged.
    AppPaths::makePrivateFolder(QFileInfo(_filePath).absolutePath());
    // QSaveFile writes a temporary file and renames it over the old one only
    // when everything was written; the temporary file is made this user's
    // alone before it holds anything, and the rename keeps that.
    QSaveFile file(_filePath);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        log::warning(kTag, QStringLiteral("Could not write preferences: ") + file.errorString());
        return false;
    }
    const QByteArray text = QByteArray::fromStdString(_store->values.dump(1, '\t'));
    // A short write counts as a failure. Returning without a successful commit() drops the
    // temporary file and leaves the previous preferences whole.
    if (file.write(text) != text.size() || !file.commit()) {
        log::warning(kTag, QStringLiteral("Could not write preferences: ") + file.errorString());
        return false;
    }
    return true;
}

}  // namespace quillet

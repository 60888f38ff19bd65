#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quillet {

// The key-value preferences store: typed values (bool, int, double, string,
// string list) in one JSON file, rewritten atomically on every change so that
// an interrupted write leaves the previous file readable. Never holds secrets.
class Preferences : public QObject {
    Q_OBJECT
public:
    // Opens (or starts) the store in the given file; a missing or unreadable
    // file gives an empty store, and an unreadable one is kept aside as
    // "<file>.corrupt" so nothing is silently overwritten.
    explicit Preferences(QString filePath, QObject* parent = nullptr);
    ~Preferences() override;

    // The file in the application-support folder.
    static QString defaultFilePath();

    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    bool boolValue(const QString& key, bool fallback = false) const { return getBool(key).value_or(fallback); }
    qint64 intValue(const QString& key, qint64 fallback = 0) const { return getInt(key).value_or(fallback); }
    double doubleValue(const QString& key, double fallback = 0.0) const { return getDouble(key).value_or(fallback); }
    QString stringValue(const QString& key, const QString& fallback = {}) const {
        return getString(key).value_or(fallback);
    }

    // Each setter writes the file before it returns; false when the write failed
    // (the value is still held in memory).
    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);
    bool setString(const QString& key, const QString& value);
    bool setStringList(const QString& key, const QStringList& value);
    bool remove(const QString& key);
    bool clear();

    bool contains(const QString& key) const;
    QStringList keys() const;

    // Writes the file now; called at quit.
    bool flush();
    const QString& filePath() const { return _filePath; }

Q_SIGNALS:
    void changed(const QString& key);

private:
    struct Store;
    bool save();

    QString _filePath;
    std::unique_ptr<Store> _store;
};

}  // namespace quillet

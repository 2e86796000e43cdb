/*
 * Keeps preferences and script records in INI files through QSettings, where a key prefix
 * separates the kinds: "int/" and "text/" for preferences, "scripts/" for records. The preference
 * setters leave the time of writing to QSettings, and save() forces it and reports the outcome; a
 * script's put() does both at once. Each public call holds its store's mutex throughout, so the
 * two steps of a setter are never seen half done.
 */
#include "src/core/devicepreferences.h"

#include <QByteArray>
#include <QUrl>

namespace quorin {

namespace {

// Keys are stored percent-encoded: QSettings reads "/" and "\" in a key as groups.
QString encoded(std::string_view key) {
    // The slash inside a key is escaped, so the preference "a/b" is stored as "int/a%2Fb" and
    // stays directly in its group.
    return QString::fromLatin1(
        QUrl::toPercentEncoding(QString::fromUtf8(key.data(), qsizetype(key.size()))));
}
QString intKey(std::string_view key) {
    return QStringLiteral("int/") + encoded(key);
}
QString textKey(std::string_view key) {
    return QStringLiteral("text/") + encoded(key);
}

Status syncStatus(QSettings& s) {
    // sync() returns nothing, so its outcome has to be read from status() afterwards.
    s.sync();
    switch (s.status()) {
        case QSettings::NoError:
            return Status::Ok();
        case QSettings::AccessError:
            return Status::Internal("cannot write " + s.fileName().toStdString());
        case QSettings::FormatError:
            return Status::Internal(s.fileName().toStdString() + " is not a settings file");
    }
    return Status::Internal("cannot save " + s.fileName().toStdString());
}

}  // namespace

DevicePreferences::DevicePreferences(const QString& file)
    : m_settings(std::make_unique<QSettings>(file, QSettings::IniFormat)) {}

int DevicePreferences::getInt(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    // Looks only at the int entry: a key that is missing or was last set as a text answers 0.
    return m_settings->value(intKey(key), 0).toInt();
}

std::string DevicePreferences::getString(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    return m_settings->value(textKey(key), QString()).toString().toStdString();
}

void DevicePreferences::setInt(std::string_view key, int value) {
    std::lock_guard lock(m_mutex);
    // The last write decides the kind. Without this, a key set as a text and then as an int would
    // answer to both getters.
    m_settings->remove(textKey(key));
    m_settings->setValue(intKey(key), value);
}

void DevicePreferences::setString(std::string_view key, std::string_view value) {
    std::lock_guard lock(m_mutex);
    m_settings->remove(intKey(key));
    m_settings->setValue(textKey(key), QString::fromUtf8(value.data(), qsizetype(value.size())));
}

bool DevicePreferences::hasKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    return m_settings->contains(intKey(key)) || m_settings->contains(textKey(key));
}

void DevicePreferences::deleteKey(std::string_view key) {
    std::lock_guard lock(m_mutex);
    // The caller doesn't say which kind the key has, so both possible entries go; removing one
    // that isn't there does nothing.
    m_settings->remove(intKey(key));
    m_settings->remove(textKey(key));
}

Status DevicePreferences::save() {
    std::lock_guard lock(m_mutex);
    return syncStatus(*m_settings);
}

DeviceScriptStore::DeviceScriptStore(const QString& file)
    : m_settings(std::make_unique<QSettings>(file, QSettings::IniFormat)) {}

Status DeviceScriptStore::put(std::string_view name, std::string_view record) {
    std::lock_guard lock(m_mutex);
    m_settings->setValue(QStringLiteral("scripts/") + encoded(name),
                         QString::fromUtf8(record.data(), qsizetype(record.size())));
    return syncStatus(*m_settings);
}

std::optional<std::string> DeviceScriptStore::get(std::string_view name) const {
    std::lock_guard lock(m_mutex);
    const QVariant v = m_settings->value(QStringLiteral("scripts/") + encoded(name));
    // An invalid variant means no entry at all, which keeps a missing record apart from an empty
    // one.
    if (!v.isValid()) return std::nullopt;
    return v.toString().toStdString();
}

}  // namespace quorin

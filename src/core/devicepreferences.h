#pragma once
// The device's stores built on Qt's settings storage: DevicePreferences (the preference keys)
// and DeviceScriptStore (saved script records, in a file of their own so that no script name
// can replace a setting). Ints and texts are kept apart, so a key reads back with the kind it
// was written with. Both are safe for concurrent callers (one lock each).

#include <QSettings>
#include <QString>
#include <memory>
#include <mutex>

#include "src/core/preferences.h"

namespace quorin {

class DevicePreferences : public Preferences {
public:
    // `file` is an INI file; it and its folder are created on the first save.
    explicit DevicePreferences(const QString& file);

    int getInt(std::string_view key) const override;
    std::string getString(std::string_view key) const override;
    void setInt(std::string_view key, int value) override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override;
    void deleteKey(std::string_view key) override;
    Status save() override;

    using Preferences::getInt;
    using Preferences::getString;

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};

class DeviceScriptStore : public SavedScriptStore {
public:
    explicit DeviceScriptStore(const QString& file);
    Status put(std::string_view name, std::string_view record) override;
    std::optional<std::string> get(std::string_view name) const override;

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace quorin

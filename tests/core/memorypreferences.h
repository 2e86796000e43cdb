/*
 * Two map-backed stores, each behind its own mutex. In the preferences, setters and deletes change
 * a live map that the getters read, and save() copies that map whole over a second one. Passing
 * saved() to the constructor of another instance plays a restart, which loses whatever changed
 * after the last save(). The script store has no such split: a put() shows in the next get() with
 * no save between.
 */
#pragma once
// In-memory Preferences and SavedScriptStore for tests. The preferences keep what was saved
// apart from what was only written, so a test sees which writes a restart would keep.
// Safe for concurrent callers, like the device store.

#include <map>
#include <mutex>
#include <string>
#include <variant>

#include "src/core/preferences.h"

namespace quorin {

class MemoryPreferences : public Preferences {
public:
    using Map = std::map<std::string, std::variant<int, std::string>, std::less<>>;

    MemoryPreferences() = default;
    // A device whose store already holds `saved` (a restart).
    explicit MemoryPreferences(Map saved) : m_live(saved), m_saved(std::move(saved)) {}

    int getInt(std::string_view key) const override {
        std::lock_guard lock(m_mutex);
        auto it = m_live.find(key);
        if (it == m_live.end()) return 0;
        // No conversion between types: after setString("k", "7") this gives 0, the same as for an
        // absent key, which only hasKey() tells apart.
        const int* i = std::get_if<int>(&it->second);
        return i ? *i : 0;
    }
    std::string getString(std::string_view key) const override {
        std::lock_guard lock(m_mutex);
        auto it = m_live.find(key);
        if (it == m_live.end()) return {};
        const std::string* s = std::get_if<std::string>(&it->second);
        return s ? *s : std::string();
    }
    void setInt(std::string_view key, int value) override {
        std::lock_guard lock(m_mutex);
        // Replaces the type along with the value, so a key that held a string reads as an int from
        // here on.
        m_live.insert_or_assign(std::string(key), value);
    }
    void setString(std::string_view key, std::string_view value) override {
        std::lock_guard lock(m_mutex);
        m_live.insert_or_assign(std::string(key), std::string(value));
    }
    bool hasKey(std::string_view key) const override {
        std::lock_guard lock(m_mutex);
        return m_live.find(key) != m_live.end();
    }
    void deleteKey(std::string_view key) override {
        std::lock_guard lock(m_mutex);
        // Erases through the iterator because find() accepts a string_view here, while erasing by
        // such a key needs a newer standard library. An absent key is left alone.
        if (auto it = m_live.find(key); it != m_live.end()) m_live.erase(it);
    }
    Status save() override {
        std::lock_guard lock(m_mutex);
        // Copying the whole map also carries deletions over, which merging the entries would not.
        m_saved = m_live;
        ++m_saves;
        return Status::Ok();
    }

    Map saved() const {
        std::lock_guard lock(m_mutex);
        return m_saved;
    }
    int saveCount() const {
        std::lock_guard lock(m_mutex);
        return m_saves;
    }

private:
    // Mutable so that the const getters can lock it. It is not recursive, so no method may call
    // another locking one while holding it.
    mutable std::mutex m_mutex;
    Map m_live;
    Map m_saved;
    int m_saves = 0;
};

class MemorySavedScriptStore : public SavedScriptStore {
public:
    Status put(std::string_view name, std::string_view record) override {
        std::lock_guard lock(m_mutex);
        m_records.insert_or_assign(std::string(name), std::string(record));
        return Status::Ok();
    }
    std::optional<std::string> get(std::string_view name) const override {
        std::lock_guard lock(m_mutex);
        auto it = m_records.find(name);
        if (it == m_records.end()) return std::nullopt;
        return it->second;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string, std::less<>> m_records;
};

}  // namespace quorin

#pragma once
// A script that Maya sent to the app, as the interface thread hands it on: the six texts of
// the record, decoded once. A plain value, immutable once made; safe to copy between threads.

#include <QMetaType>
#include <QString>

#include "channel/scriptdata.h"

namespace quorin {

class ScriptFromMaya {
    Q_GADGET
    /// @brief The script's name, which becomes its name in the library.
    Q_PROPERTY(QString name READ name CONSTANT)
    /// @brief Its icon: a PNG image as Base64 text.
    Q_PROPERTY(QString icon READ icon CONSTANT)
    /// @brief Its language, the word the library stores as the script's kind ("python").
    Q_PROPERTY(QString language READ language CONSTANT)
    /// @brief The script text.
    Q_PROPERTY(QString command READ command CONSTANT)
    /// @brief The program the script is for.
    Q_PROPERTY(QString software READ software CONSTANT)
    /// @brief Free text.
    Q_PROPERTY(QString description READ description CONSTANT)

public:
    ScriptFromMaya() = default;
    explicit ScriptFromMaya(const ScriptData& sd)
        : m_name(text(sd.name)),
          m_icon(text(sd.icon)),
          m_language(text(sd.language)),
          m_command(text(sd.command)),
          m_software(text(sd.software)),
          m_description(text(sd.description)) {}

    QString name() const { return m_name; }
    QString icon() const { return m_icon; }
    QString language() const { return m_language; }
    QString command() const { return m_command; }
    QString software() const { return m_software; }
    QString description() const { return m_description; }

private:
    static QString text(const std::string& s) {
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    QString m_name, m_icon, m_language, m_command, m_software, m_description;
};

}  // namespace quorin

Q_DECLARE_METATYPE(quorin::ScriptFromMaya)

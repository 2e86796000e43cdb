#pragma once
// A ScriptDraft is one script on its way into the library, as the add-script panel shows it:
// a script sent from Maya, one typed in the app, one imported from a file, or the code of an
// own script being edited. The panel's fields bind to its properties and write back what is
// typed; the library reads it whole when OK is pressed. Interface thread only.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "layout/records.h"

namespace quorin {

class ScriptDraft : public QObject {
    Q_OBJECT
    /// @brief Where the script comes from.
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    /// @brief The panel's title.
    Q_PROPERTY(QString title READ title CONSTANT)
    /// @brief Whether the code and the language can be changed (a script of the app's own).
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QString description MEMBER m_description NOTIFY changed)
    /// @brief "python" or "mel".
    Q_PROPERTY(QString language MEMBER m_language NOTIFY changed)
    Q_PROPERTY(QString software MEMBER m_software NOTIFY changed)
    Q_PROPERTY(QString command MEMBER m_command NOTIFY changed)
    /// @brief The icon as Base64 PNG text; iconUrl is its picture (empty: none).
    Q_PROPERTY(QString icon MEMBER m_icon NOTIFY changed)
    Q_PROPERTY(QUrl iconUrl MEMBER m_iconUrl NOTIFY changed)
    Q_PROPERTY(QString website MEMBER m_website NOTIFY changed)
    Q_PROPERTY(QString video MEMBER m_video NOTIFY changed)
    Q_PROPERTY(bool isPublic MEMBER m_isPublic NOTIFY changed)
    /// @brief The category options and the chosen one.
    Q_PROPERTY(QStringList categories MEMBER m_categories NOTIFY categoriesChanged)
    Q_PROPERTY(QString category MEMBER m_category NOTIFY changed)
    /// @brief Whether the category is fixed (an edited script stays where it is).
    Q_PROPERTY(bool categoryFixed MEMBER m_categoryFixed NOTIFY categoriesChanged)
    /// @brief What is wrong with the draft, shown on the panel; empty: nothing.
    Q_PROPERTY(QString error MEMBER m_error NOTIFY changed)
    /// @brief Whether OK can be pressed (an edited script's code must have arrived).
    Q_PROPERTY(bool ready MEMBER m_ready NOTIFY changed)
    /// @brief The caption of OK.
    Q_PROPERTY(QString okText READ okText CONSTANT)

public:
    enum class Kind { FromMaya, New, Imported, EditCode };
    Q_ENUM(Kind)

    ScriptDraft(Kind kind, QString title, QObject* parent = nullptr)
        : QObject(parent), m_kind(kind), m_title(std::move(title)) {}

    Kind kind() const { return m_kind; }
    QString title() const { return m_title; }
    bool editing() const { return m_kind != Kind::FromMaya; }
    QString okText() const {
        return m_kind == Kind::EditCode ? tr("Save") : tr("Add to library");
    }

    QString name() const { return m_name; }
    QString category() const { return m_category; }
    QString command() const { return m_command; }
    QString language() const { return m_language; }
    QString error() const { return m_error; }
    bool ready() const { return m_ready; }
    // The fields stored with the script.
    ScriptFields fields() const;

    void setName(const QString& v) { set(m_name, v); }
    void setDescription(const QString& v) { set(m_description, v); }
    void setLanguage(const QString& v) { set(m_language, v); }
    void setSoftware(const QString& v) { set(m_software, v); }
    void setCommand(const QString& v) { set(m_command, v); }
    void setIcon(const QString& text, const QUrl& url) {
        m_icon = text;
        set(m_iconUrl, url);
    }
    void setPublic(bool v) { set(m_isPublic, v); }
    void setCategories(const QStringList& options, const QString& chosen);
    void setCategoryFixed(bool v) {
        if (v == m_categoryFixed) return;
        m_categoryFixed = v;
        Q_EMIT categoriesChanged();
    }
    void setError(const QString& v) { set(m_error, v); }
    void setReady(bool v) { set(m_ready, v); }

Q_SIGNALS:
    // One signal for the fields, one for the category options (a field's edit must not reset
    // the category choice).
    void changed();
    void categoriesChanged();

private:
    template <typename T>
    void set(T& member, const T& value) {
        if (member == value) return;
        member = value;
        Q_EMIT changed();
    }

    const Kind m_kind;
    const QString m_title;
    QString m_name, m_description, m_language = QStringLiteral("python"), m_software, m_command;
    QString m_icon;
    QUrl m_iconUrl;
    QString m_website, m_video;
    bool m_isPublic = false;
    QStringList m_categories;
    QString m_category;
    bool m_categoryFixed = false;
    QString m_error;
    bool m_ready = true;
};

}  // namespace quorin

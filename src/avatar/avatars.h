#pragma once
// The avatars of the app: the signed-in user's own appearance (read when the settings screen
// opens, stored by the avatar editor), the editor with the character being edited, and the
// visible facing of the three kinds of four-facing display (the settings screen, the editor,
// every player profile), each turned by its own buttons. Interface thread only.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <random>

#include "client/database.h"
#include "game/appearance.h"
#include "src/core/session.h"

namespace quorin {

namespace avatar {
// The facing after a turn to the left (front, left, back, right, front...) or to the right.
inline int turnedLeft(int facing) { return (facing + 1) % 4; }
inline int turnedRight(int facing) { return (facing + 3) % 4; }
}  // namespace avatar

// The character being edited: its appearance text, read and changed one choice at a time.
// Members the editor does not know, and their order, are kept.
class AvatarEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the avatars make the editor")
    /// @brief The appearance text of the character as edited.
    Q_PROPERTY(QString appearance READ appearance NOTIFY changed)
    /// @brief The expression shown and edited: "Default", "Angry", "Dead" or "Happy".
    Q_PROPERTY(QString expression READ expression WRITE setExpression NOTIFY changed)
    /// @brief The choices, one per slot: [{member, label, tintable}], the face's slots those of
    /// the expression being edited.
    Q_PROPERTY(QVariantList choiceSlots READ choiceSlots NOTIFY changed)
    /// @brief The four expressions.
    Q_PROPERTY(QStringList expressions READ expressions CONSTANT)
    /// @brief The weapon types.
    Q_PROPERTY(QStringList weaponTypes READ weaponTypes CONSTANT)
    /// @brief The colours offered for tinted parts, "#RRGGBB".
    Q_PROPERTY(QStringList palette READ palette CONSTANT)

public:
    explicit AvatarEditor(QObject* parent = nullptr);

    QString appearance() const { return QString::fromStdString(m_look.text()); }
    QString expression() const { return m_expression; }
    void setExpression(const QString& e);
    QVariantList choiceSlots() const;
    QStringList expressions() const;
    QStringList weaponTypes() const;
    QStringList palette() const;

    /// @brief Starts editing `text` (an unreadable one: the default appearance).
    Q_INVOKABLE void load(const QString& text);
    /// @brief The items a slot offers: "" (nothing) first, then "Collection/Item".
    Q_INVOKABLE QStringList choices(const QString& member) const;
    /// @brief The slot's item without its tint, "" when empty.
    Q_INVOKABLE QString item(const QString& member) const;
    /// @brief Puts `item` ("" empties the slot) in the slot, keeping its tint.
    Q_INVOKABLE void choose(const QString& member, const QString& item);
    /// @brief The slot's tint as "#RRGGBB", or "" when it has none.
    Q_INVOKABLE QString tint(const QString& member) const;
    /// @brief Tints the slot's item ("#RRGGBB" or "#RRGGBBAA"); the body's colour goes to the
    /// ears as well while the two were the same.
    Q_INVOKABLE void setTint(const QString& member, const QString& colour);
    /// @brief A member that holds a plain choice ("WeaponType", "HideEars", "CropHair").
    Q_INVOKABLE QString value(const QString& member) const;
    Q_INVOKABLE void setValue(const QString& member, const QString& value);
    /// @brief A character of random choices and colours.
    Q_INVOKABLE void randomise();
    /// @brief The default appearance.
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void changed();

private:
    void set(const std::string& member, std::optional<std::string> value);

    AppearanceText m_look;
    QString m_expression = QStringLiteral("Default");
    std::mt19937 m_random{std::random_device{}()};
};

class Avatars : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the App makes the avatars")
    /// @brief The signed-in user's stored appearance text; "" until read (the default shows).
    Q_PROPERTY(QString own READ own NOTIFY ownChanged)
    /// @brief How many times the own appearance has arrived (tests wait on it).
    Q_PROPERTY(int ownReads READ ownReads NOTIFY ownChanged)
    /// @brief The visible facing of the settings screen's display: 0 front, 1 left, 2 back,
    /// 3 right.
    Q_PROPERTY(int settingsFacing READ settingsFacing NOTIFY settingsFacingChanged)
    /// @brief The visible facing of the editor's display.
    Q_PROPERTY(int editorFacing READ editorFacing NOTIFY editorFacingChanged)
    /// @brief The visible facing of every player profile's display (one for all of them).
    Q_PROPERTY(int profileFacing READ profileFacing NOTIFY profileFacingChanged)
    /// @brief Whether the avatar editor is open (the main screen is hidden meanwhile).
    Q_PROPERTY(bool editorOpen READ editorOpen NOTIFY editorOpenChanged)
    /// @brief The character being edited.
    Q_PROPERTY(quorin::AvatarEditor* editor READ editor CONSTANT)

public:
    Avatars(Database& db, std::shared_ptr<Session> session, QObject* parent = nullptr);

    QString own() const { return m_own; }
    int ownReads() const { return m_ownReads; }
    int settingsFacing() const { return m_settingsFacing; }
    int editorFacing() const { return m_editorFacing; }
    int profileFacing() const { return m_profileFacing; }
    bool editorOpen() const { return m_editorOpen; }
    AvatarEditor* editor() const { return m_editor; }

    Q_INVOKABLE void turnSettingsLeft();
    Q_INVOKABLE void turnSettingsRight();
    Q_INVOKABLE void turnEditorLeft();
    Q_INVOKABLE void turnEditorRight();
    Q_INVOKABLE void turnProfileLeft();
    Q_INVOKABLE void turnProfileRight();

    /// @brief Opens the editor on the own appearance.
    Q_INVOKABLE void openEditor();
    Q_INVOKABLE void closeEditor();
    /// @brief Stores the edited character (save()).
    Q_INVOKABLE void saveEditor();
    /// @brief Stores `text` as the signed-in user's appearance with a one-entry update, closes
    /// the editor and reads the own appearance again once the write has ended. Nobody signed
    /// in: nothing happens and the editor stays open. A text that is no JSON object is
    /// refused (logged) and nothing is written.
    Q_INVOKABLE void save(const QString& text);
    /// @brief Reads the signed-in user's stored appearance.
    Q_INVOKABLE void reload();
    /// @brief Forgets the own appearance (signed out).
    void clear();

Q_SIGNALS:
    void ownChanged();
    void settingsFacingChanged();
    void editorFacingChanged();
    void profileFacingChanged();
    void editorOpenChanged();

private:
    void setEditorOpen(bool open);

    Database& m_db;
    std::shared_ptr<Session> m_session;
    AvatarEditor* m_editor = nullptr;
    QString m_own;
    int m_ownReads = 0;
    quint64 m_round = 0;  // the latest read of the own appearance
    int m_settingsFacing = 0;
    int m_editorFacing = 0;
    int m_profileFacing = 0;
    bool m_editorOpen = false;
};

}  // namespace quorin

/*
 * Edits an appearance in memory and keeps the user's own avatar in step with the database. In
 * AvatarEditor the single edits end in set(), which signals only when something changes, while
 * load(), randomise() and reset() work on the whole look and signal once at the end. Avatars opens
 * the editor on the text it last read; saving closes the editor, writes the text and then reads
 * the stored one back through reload(). Database callbacks hold the object and the session weakly
 * and pass their work on through link.post, and m_round tells a current answer from an outdated
 * one.
 */
#include "src/avatar/avatars.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

#include "layout/paths.h"
#include "src/avatar/avatarlayers.h"
#include "src/avatar/avatarpainter.h"


namespace quorin {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The editor's slots in the order it offers them, with their labels.
struct Choice {
    const char* member;  // a face's slot names the part; the expression edited completes it
    const char* label;
};
// The labels are only marked for translation here; choiceSlots() translates them each time it is
// called.
constexpr Choice kChoices[] = {
    {"Body", QT_TRANSLATE_NOOP("AvatarEditor", "Body")},
    {"Ears", QT_TRANSLATE_NOOP("AvatarEditor", "Ears")},
    {"Hair", QT_TRANSLATE_NOOP("AvatarEditor", "Hair")},
    {"Beard", QT_TRANSLATE_NOOP("AvatarEditor", "Beard")},
    {"Eyebrows", QT_TRANSLATE_NOOP("AvatarEditor", "Eyebrows")},
    {"Eyes", QT_TRANSLATE_NOOP("AvatarEditor", "Eyes")},
    {"Mouth", QT_TRANSLATE_NOOP("AvatarEditor", "Mouth")},
    {"Helmet", QT_TRANSLATE_NOOP("AvatarEditor", "Helmet")},
    {"Glasses", QT_TRANSLATE_NOOP("AvatarEditor", "Glasses")},
    {"Mask", QT_TRANSLATE_NOOP("AvatarEditor", "Mask")},
    {"Armor", QT_TRANSLATE_NOOP("AvatarEditor", "Armour")},
    {"Cape", QT_TRANSLATE_NOOP("AvatarEditor", "Cape")},
    {"Back", QT_TRANSLATE_NOOP("AvatarEditor", "Back")},
    {"PrimaryMeleeWeapon", QT_TRANSLATE_NOOP("AvatarEditor", "Weapon")},
    {"SecondaryMeleeWeapon", QT_TRANSLATE_NOOP("AvatarEditor", "Second weapon")},
    {"Shield", QT_TRANSLATE_NOOP("AvatarEditor", "Shield")},
    {"Bow", QT_TRANSLATE_NOOP("AvatarEditor", "Bow")},
    {"Crossbow", QT_TRANSLATE_NOOP("AvatarEditor", "Crossbow")},
};

// The pointer is into the static table, so it stays good. Null means the member holds no part, as
// with "WeaponType", and choose() refuses such members.
const avatar::Slot* slotOf(const std::string& member) {
    for (const avatar::Slot& s : avatar::slotTable())
        if (s.member == member) return &s;
    return nullptr;
}

}  // namespace

// ---- The editor

AvatarEditor::AvatarEditor(QObject* parent) : QObject(parent) {}

void AvatarEditor::load(const QString& text) {
    // A text that does not parse gives the default look, so the editor has something to edit in
    // either case.
    m_look = AvatarPainter::instance().appearance(text);
    const std::optional<std::string> e = m_look.item("Expression");
    const auto& all = avatar::expressions();
    // Falls back to Default just as resolve() does, so the face being edited is the one the text
    // shows.
    m_expression = e && std::find(all.begin(), all.end(), *e) != all.end() ? q(*e)
                                                                          : QStringLiteral("Default");
    Q_EMIT changed();
}

// Selects whose face the editor works on and leaves the text alone; the expression the text itself
// names is written by setValue(). An unknown name is ignored.
void AvatarEditor::setExpression(const QString& e) {
    const auto& all = avatar::expressions();
    if (e == m_expression || std::find(all.begin(), all.end(), e.toStdString()) == all.end())
        return;
    m_expression = e;
    Q_EMIT changed();
}

QVariantList AvatarEditor::choiceSlots() const {
    QVariantList out;
    for (const Choice& c : kChoices) {
        std::string member = c.member;
        // With "Angry" selected, "Eyes" is handed out as "Expression.Angry.Eyes", a full member
        // name that item(), choose() and setTint() take as it is.
        if (member == "Eyebrows" || member == "Eyes" || member == "Mouth")
            member = "Expression." + m_expression.toStdString() + "." + member;
        const avatar::Slot* slot = slotOf(member);
        // A slot is tintable when it has a base colour, which holds for the body, ears, hair and
        // beard.
        out.append(QVariantMap{{QStringLiteral("member"), q(member)},
                               {QStringLiteral("label"), tr(c.label)},
                               {QStringLiteral("tintable"), slot && slot->baseTint.has_value()}});
    }
    return out;
}

QStringList AvatarEditor::expressions() const {
    QStringList out;
    for (const std::string& e : avatar::expressions()) out << q(e);
    return out;
}

QStringList AvatarEditor::weaponTypes() const {
    QStringList out;
    for (const std::string& e : avatar::weaponTypes()) out << q(e);
    return out;
}

// randomise() picks from this list by position, the first six as skin and the next five as hair,
// so a colour added or moved here changes what it may choose.
QStringList AvatarEditor::palette() const {
    // Skin tones first, then hair colours, then bright ones.
    return {QStringLiteral("#FFE0BD"), QStringLiteral("#FFC878"), QStringLiteral("#E0A370"),
            QStringLiteral("#A86B45"), QStringLiteral("#6B4429"), QStringLiteral("#9BC28A"),
            QStringLiteral("#2B2B2B"), QStringLiteral("#7A4B2A"), QStringLiteral("#D9A441"),
            QStringLiteral("#B5442F"), QStringLiteral("#D8D8D8"), QStringLiteral("#4F7BD9"),
            QStringLiteral("#8E5BD9"), QStringLiteral("#E066A3")};
}

QStringList AvatarEditor::choices(const QString& member) const {
    const avatar::Slot* slot = slotOf(member.toStdString());
    // The leading empty entry stands for nothing worn, and choose() clears the slot when it gets
    // it. A member that is no slot has this entry alone.
    QStringList out{QString()};
    if (!slot) return out;
    for (const std::string& item : AvatarPainter::instance().catalog().items(slot->part))
        out << q(item);
    return out;
}

QString AvatarEditor::item(const QString& member) const {
    const std::optional<std::string> v = m_look.item(member.toStdString());
    if (!v) return {};
    const std::optional<avatar::ItemRef> ref = avatar::parseItem(*v);
    // The tint is left out so that the result can be compared with the entries of choices(). A
    // value that does not parse is returned as it stands and not as empty.
    return ref ? q(ref->item) : q(*v);
}

void AvatarEditor::choose(const QString& member, const QString& item) {
    const std::string m = member.toStdString();
    if (!slotOf(m)) return;
    if (item.isEmpty()) return set(m, std::nullopt);
    std::string value = item.toStdString();
    const std::optional<std::string> old = m_look.item(m);
    const std::optional<avatar::ItemRef> ref = old ? avatar::parseItem(*old) : std::nullopt;
    // The old tint moves to the new item: choosing "A/C" over "A/B#7A4B2AFF" stores
    // "A/C#7A4B2AFF". A slot that was cleared has no tint left to carry over.
    if (ref && ref->tint) value += "#" + avatar::tintText(*ref->tint);
    set(m, value);
}

QString AvatarEditor::tint(const QString& member) const {
    const std::optional<std::string> v = m_look.item(member.toStdString());
    const std::optional<avatar::ItemRef> ref = v ? avatar::parseItem(*v) : std::nullopt;
    if (!ref || !ref->tint) return {};
    // Alpha is dropped, so 7A4B2AFF is given as "#7A4B2A". A slot drawn in its base colour gives
    // an empty string, as the text holds no tint.
    return QStringLiteral("#") + q(avatar::tintText(*ref->tint)).left(6);
}

void AvatarEditor::setTint(const QString& member, const QString& colour) {
    const std::string m = member.toStdString();
    std::string hex = colour.startsWith(QLatin1Char('#')) ? colour.mid(1).toStdString()
                                                          : colour.toStdString();
    // Six digits mean an opaque colour; with eight the caller's own alpha is kept.
    if (hex.size() == 6) hex += "FF";
    const std::optional<avatar::Rgba8> c = avatar::parseTint(hex);
    const std::optional<std::string> v = m_look.item(m);
    const std::optional<avatar::ItemRef> ref = v ? avatar::parseItem(*v) : std::nullopt;
    if (!c || !ref) return;  // no colour, or nothing in the slot to tint
    const std::string tinted = ref->item + "#" + avatar::tintText(*c);
    if (m == "Body") {
        // Ears of the body's colour follow it.
        const std::optional<std::string> ears = m_look.item("Ears");
        const std::optional<avatar::ItemRef> er = ears ? avatar::parseItem(*ears) : std::nullopt;
        // Compared with the body's old tint, which ref still holds. Two missing tints are equal as
        // well, so plain ears on a plain body also follow. The ears are written straight to m_look
        // because the set() below signals for both.
        if (er && er->tint == ref->tint) m_look.set("Ears", er->item + "#" + avatar::tintText(*c));
    }
    set(m, tinted);
}

QString AvatarEditor::value(const QString& member) const {
    return q(m_look.item(member.toStdString()).value_or(""));
}

void AvatarEditor::setValue(const QString& member, const QString& value) {
    const std::string m = member.toStdString();
    // Other members are ignored, and the two flags take exactly "True" or "False". The weapon type
    // and expression are stored unchecked, since resolve() has an answer for unknown ones: no
    // weapon, and the Default face.
    if (m == "WeaponType" || m == "Expression" ||
        ((m == "HideEars" || m == "CropHair") &&
         (value == QLatin1String("True") || value == QLatin1String("False"))))
        set(m, value.toStdString());
}

void AvatarEditor::set(const std::string& member, std::optional<std::string> value) {
    // An equal value returns without a signal. Clearing is the special case: item() gives none
    // whether or not has() knows the member, so the call goes on when has() is false.
    if (m_look.item(member) == value && (value || m_look.has(member))) return;
    m_look.set(member, std::move(value));
    Q_EMIT changed();
}

void AvatarEditor::randomise() {
    const avatar::Catalog& catalog = AvatarPainter::instance().catalog();
    // Gives 0 to n - 1. n must be at least 1, as 0 - 1 wraps around in an unsigned type, so the
    // item list is tested for emptiness before it is used.
    auto pick = [this](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); };
    auto chance = [this](double p) { return std::bernoulli_distribution(p)(m_random); };
    const QStringList colours = palette();
    const QString skin = colours[int(pick(6))];
    // Positions 6 to 10, so the three bright colours at the end of the palette are never given to
    // hair.
    const QString hair = colours[6 + int(pick(5))];
    // Always a body, ears, hair and a face; each piece of gear now and then.
    const std::map<std::string, double> odds{
        {"Body", 1.0},    {"Ears", 1.0},   {"Hair", 0.9},   {"Beard", 0.3},
        {"Helmet", 0.35}, {"Glasses", 0.25}, {"Mask", 0.1}, {"Armor", 0.5},
        {"Cape", 0.3},    {"Back", 0.3},   {"PrimaryMeleeWeapon", 0.7},
        {"SecondaryMeleeWeapon", 0.2}, {"Shield", 0.4}, {"Bow", 0.5}, {"Crossbow", 0.5}};
    for (const avatar::Slot& slot : avatar::slotTable()) {
        const auto odd = odds.find(slot.member);
        // The slots without odds are the faces of all four expressions. They are filled whichever
        // one is being edited, so changing the expression later still shows a face.
        const bool face = odd == odds.end();
        // The eyebrows alone may be missing, one time in five; other face slots never reach the
        // draw of chance.
        if (face && slot.member.find(".Eyebrows") != std::string::npos && chance(0.2)) {
            m_look.set(slot.member, std::nullopt);
            continue;
        }
        if (!face && !chance(odd->second)) {
            m_look.set(slot.member, std::nullopt);
            continue;
        }
        const std::vector<std::string> items = catalog.items(slot.part);
        // Without drawings for the part, the slot keeps the value it had.
        if (items.empty()) continue;
        std::string value = items[pick(items.size())];
        // One skin colour serves body and ears, and one hair colour serves hair and beard.
        // "#FFC878" loses its '#' and comes back as "#FFC878FF", opaque.
        if (slot.member == "Body" || slot.member == "Ears")
            value += "#" + skin.mid(1).toStdString() + "FF";
        else if (slot.member == "Hair" || slot.member == "Beard")
            value += "#" + hair.mid(1).toStdString() + "FF";
        m_look.set(slot.member, value);
    }
    // The type decides which of the weapons chosen above are drawn; the others stay in the text
    // unseen.
    m_look.set("WeaponType", avatar::weaponTypes()[pick(avatar::weaponTypes().size())]);
    // Has to follow the loop, which settles whether there is a helmet.
    m_look.set("CropHair", m_look.item("Helmet") ? "True" : "False");
    Q_EMIT changed();
}

void AvatarEditor::reset() {
    m_look = AppearanceText();
    m_expression = QStringLiteral("Default");
    Q_EMIT changed();
}

// ---- The avatars

Avatars::Avatars(Database& db, std::shared_ptr<Session> session, QObject* parent)
    : QObject(parent), m_db(db), m_session(std::move(session)), m_editor(new AvatarEditor(this)) {}

// The settings, the editor and the profile each have a facing of their own, so turning one figure
// leaves the other two as they are.
void Avatars::turnSettingsLeft() {
    m_settingsFacing = avatar::turnedLeft(m_settingsFacing);
    Q_EMIT settingsFacingChanged();
}

void Avatars::turnSettingsRight() {
    m_settingsFacing = avatar::turnedRight(m_settingsFacing);
    Q_EMIT settingsFacingChanged();
}

void Avatars::turnEditorLeft() {
    m_editorFacing = avatar::turnedLeft(m_editorFacing);
    Q_EMIT editorFacingChanged();
}

void Avatars::turnEditorRight() {
    m_editorFacing = avatar::turnedRight(m_editorFacing);
    Q_EMIT editorFacingChanged();
}

void Avatars::turnProfileLeft() {
    m_profileFacing = avatar::turnedLeft(m_profileFacing);
    Q_EMIT profileFacingChanged();
}

void Avatars::turnProfileRight() {
    m_profileFacing = avatar::turnedRight(m_profileFacing);
    Q_EMIT profileFacingChanged();
}

void Avatars::setEditorOpen(bool open) {
    // No signal when nothing changes, so closeEditor() and clear() may call this with the editor
    // already closed.
    if (m_editorOpen == open) return;
    m_editorOpen = open;
    Q_EMIT editorOpenChanged();
}

void Avatars::openEditor() {
    // Loaded before the editor opens, which replaces edits left from an earlier opening that were
    // not saved.
    m_editor->load(m_own);
    setEditorOpen(true);
}

void Avatars::closeEditor() {
    setEditorOpen(false);
}

void Avatars::saveEditor() {
    save(m_editor->appearance());
}

void Avatars::save(const QString& text) {
    const std::optional<User> u = m_session->user();
    if (!u) return;  // nobody signed in: the editor stays open
    // Checked before anything is closed or written: with a text that does not parse, the editor
    // stays open and the stored avatar is untouched.
    if (Result<AppearanceText> parsed = AppearanceText::parse(text.toStdString()); !parsed.ok()) {
        qCWarning(lcAvatar).noquote() << "the avatar was not saved:"
                                      << q(parsed.status().message());
        return;
    }
    const UpdateMap update{{"/" + layout::avatar(u->uid), Value(text.toStdString())}};
    // Closes without waiting for the database. If the write fails, that is logged and the reload
    // below brings back what is stored.
    closeEditor();
    std::weak_ptr<Session> weak = m_session;
    // The answer may come after this object or the session is gone, so neither is kept alive by
    // the callback.
    m_db.update(update, [self = QPointer<Avatars>(this), weak](Status s) {
        auto live = weak.lock();
        if (s.cancelled() || !live) return;
        if (!s.ok()) qCWarning(lcAvatar).noquote() << "the avatar was not stored:" << q(s.toString());
        // The stored avatar, whichever it is now.
        live->link.post([self] {
            // Tested inside the posted function, because the object can be destroyed between the
            // post and its run.
            if (self) self->reload();
        });
    });
}

void Avatars::reload() {
    const std::optional<User> u = m_session->user();
    if (!u) return;
    // Each read takes a new number. If reads 5 and 6 are both under way and the answer to 5 comes
    // last, 5 no longer equals m_round and it is dropped.
    const quint64 round = ++m_round;
    std::weak_ptr<Session> weak = m_session;
    m_db.get(layout::avatar(u->uid), [self = QPointer<Avatars>(this), weak, round](Result<Snapshot> r) {
        auto live = weak.lock();
        if (r.status().cancelled() || !live) return;
        if (!r.ok()) qCWarning(lcAvatar).noquote() << "faulted" << q(r.status().toString());
        // A failed read keeps what the displays show; a missing avatar is the default.
        const bool ok = r.ok();
        std::string text = ok && r->exists() ? r->text() : std::string();
        live->link.post([self, round, ok, text = std::move(text)] {
            if (!self || round != self->m_round || !ok) return;
            self->m_own = q(text);
            // Counts the reads that succeeded, those that found no avatar included.
            self->m_ownReads += 1;
            Q_EMIT self->ownChanged();
        });
    });
}

void Avatars::clear() {
    // Makes a read still under way outdated, so its answer cannot fill m_own again after it was
    // emptied.
    ++m_round;
    m_own.clear();
    setEditorOpen(false);
    Q_EMIT ownChanged();
}

}  // namespace quorin

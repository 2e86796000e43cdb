// The app's texts in other languages: no visible text of a screen escapes qsTr, no text that a
// C++ feature puts on screen escapes tr(), every text has its Spanish translation, and with
// Spanish chosen (or as the system's language) the screens show Spanish, switching back to
// English at once.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <set>

#include "app/appharness.h"
#include "src/core/preferences.h"

namespace quorin::testing {
namespace {

const QString kSrc = QStringLiteral(QUORIN_SOURCE_DIR "/src");
const QString kQml = kSrc + QStringLiteral("/qml");

QStringList filesUnder(const QString& folder, const QStringList& patterns) {
    QStringList files;
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    return files;
}
QStringList qmlFiles() { return filesUnder(kQml, {QStringLiteral("*.qml")}); }
QStringList cppFiles() { return filesUnder(kSrc, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}); }

QString readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

// The index just past the string or character literal that starts at `i`.
qsizetype pastLiteral(const QString& code, qsizetype i) {
    const QChar quote = code[i];
    for (++i; i < code.size() && code[i] != quote; ++i)
        if (code[i] == QLatin1Char('\\')) ++i;
    return i + 1;
}

// C++ code without its comments; literals stay, so "https://..." is no comment. Lines are kept.
QString withoutComments(const QString& code) {
    QString out;
    for (qsizetype i = 0; i < code.size();) {
        if (code[i] == QLatin1Char('"') || code[i] == QLatin1Char('\'')) {
            const qsizetype end = pastLiteral(code, i);
            out += code.mid(i, end - i);
            i = end;
        } else if (code.mid(i, 2) == QLatin1String("//")) {
            i = code.indexOf(QLatin1Char('\n'), i);
            if (i < 0) break;
        } else if (code.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = code.indexOf(QLatin1String("*/"), i);
            out += QString(code.mid(i, end < 0 ? -1 : end - i).count(QLatin1Char('\n')),
                           QLatin1Char('\n'));
            if (end < 0) break;
            i = end + 2;
        } else {
            out += code[i++];
        }
    }
    return out;
}

// The index of the parenthesis that closes the one at `open`.
qsizetype closing(const QString& code, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < code.size();) {
        const QChar c = code[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = pastLiteral(code, i);
            continue;
        }
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')') && --depth == 0) return i;
        ++i;
    }
    return code.size();
}

const QRegularExpression kLiteral(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
const QRegularExpression kTrCall(QStringLiteral(R"re(\btr\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)[,)])re"));

// The text of a run of adjacent C++ literals, as the translation source holds it.
QString literalText(const QString& literals) {
    QString text;
    auto it = kLiteral.globalMatch(literals);
    while (it.hasNext()) {
        const QString s = it.next().captured(1);
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] != QLatin1Char('\\') || i + 1 == s.size()) {
                text += s[i];
                continue;
            }
            const QChar e = s[++i];
            if (e == QLatin1Char('n')) text += QLatin1Char('\n');
            else if (e == QLatin1Char('t')) text += QLatin1Char('\t');
            else if (e == QLatin1Char('u')) {
                text += QChar(s.mid(i + 1, 4).toUShort(nullptr, 16));
                i += 4;
            } else text += e;
        }
    }
    return text;
}

// A property that the user sees, given a string literal with a letter in it.
const QRegularExpression kBareText(QStringLiteral(
    R"re(\b(text|title|message|caption|placeholderText|label|Accessible\.name)\s*:\s*"[^"]*[A-Za-z][^"]*")re"));
// A continuation of a conditional that ends in a literal: `? "..."` or `: "..."`.
const QRegularExpression kBareBranch(QStringLiteral(R"re(^\s*[?:]\s*"[^"]*[A-Za-z][^"]*"\s*$)re"));
const QRegularExpression kQsTr(QStringLiteral(R"re(qsTr\("((?:[^"\\]|\\.)*)"\))re"));

TEST(TranslationsTest, NoVisibleTextOfAScreenEscapesQsTr) {
    std::vector<std::string> bare;
    for (const QString& path : qmlFiles()) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        int n = 0;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            ++n;
            const QString line = QString::fromUtf8(raw);
            if (line.trimmed().startsWith(QLatin1String("//"))) continue;
            if (kBareText.match(line).hasMatch() || kBareBranch.match(line).hasMatch())
                bare.push_back(QDir(kQml).relativeFilePath(path).toStdString() + ":" +
                               std::to_string(n) + ": " + line.trimmed().toStdString());
        }
    }
    std::string out;
    for (const std::string& b : bare) out += b + "\n";
    EXPECT_TRUE(bare.empty()) << "texts not through qsTr:\n" << out;
}

TEST(TranslationsTest, EveryTextOfTheScreensHasASpanishTranslation) {
    QFile ts(kQml + "/i18n/qml_es.ts");
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    std::set<QString> translated, unfinished;
    QXmlStreamReader xml(&ts);
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("source")) source = xml.readElementText();
        if (xml.name() == QLatin1String("translation")) {
            const bool done = xml.attributes().value(QLatin1String("type")).isEmpty();
            const QString text = xml.readElementText();
            (done && !text.isEmpty() ? translated : unfinished).insert(source);
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(unfinished.empty()) << "untranslated: " << unfinished.begin()->toStdString();
    std::string missing;
    for (const QString& path : qmlFiles()) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        auto it = kQsTr.globalMatch(QString::fromUtf8(f.readAll()));
        while (it.hasNext()) {
            QString s = it.next().captured(1);
            s.replace(QLatin1String("\\\""), QLatin1String("\""));
            if (!translated.count(s)) missing += s.toStdString() + "\n";
        }
    }
    for (const QString& path : cppFiles()) {
        auto it = kTrCall.globalMatch(withoutComments(readAll(path)));
        while (it.hasNext()) {
            const QString s = literalText(it.next().captured(1));
            if (!translated.count(s)) missing += s.toStdString() + "\n";
        }
    }
    EXPECT_EQ(missing, "") << "run scripts/update-translations and translate these";
}

// The calls through which a C++ feature puts a text on screen: popups, status and notice lines,
// a form's or panel's error, the voice screen's words.
const QRegularExpression kOnScreen(QStringLiteral(
    R"re(\b(showPopup|popup|setStatus|setNotice|setText|setLabel|setError|setFormError|setProblem|setMessage|setChangePasswordError|onSceneFailed)\()re"));

TEST(TranslationsTest, NoTextThatAFeaturePutsOnScreenEscapesTr) {
    std::string bare;
    for (const QString& path : cppFiles()) {
        const QString code = withoutComments(readAll(path));
        auto calls = kOnScreen.globalMatch(code);
        while (calls.hasNext()) {
            const QRegularExpressionMatch call = calls.next();
            const qsizetype open = call.capturedEnd() - 1;
            QString args = code.mid(open + 1, closing(code, open) - open - 1);
            // What goes through tr() is fine, whatever its arguments are.
            static const QRegularExpression tr(QStringLiteral(R"(\btr\()"));
            for (QRegularExpressionMatch t = tr.match(args); t.hasMatch(); t = tr.match(args))
                args.remove(t.capturedStart(), closing(args, t.capturedEnd() - 1) + 1 - t.capturedStart());
            auto literals = kLiteral.globalMatch(args);
            while (literals.hasNext()) {
                const QRegularExpressionMatch l = literals.next();
                const QString text = l.captured(1);
                const QString before = args.left(l.capturedStart()).trimmed();
                // A sentence or a capitalised word; not an object's name, nor a compared code.
                const bool words = text.contains(QLatin1Char(' ')) ||
                                   (!text.isEmpty() && text[0].isUpper()) ||
                                   text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('!'));
                if (words && text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))) &&
                    !before.endsWith(QLatin1String("==")) && !before.endsWith(QLatin1String("!=")))
                    bare += QDir(kSrc).relativeFilePath(path).toStdString() + ":" +
                            std::to_string(code.left(call.capturedStart()).count(QLatin1Char('\n')) + 1) + ": " +
                            call.captured(1).toStdString() + " \"" + text.toStdString() + "\"\n";
            }
        }
    }
    EXPECT_EQ(bare, "") << "on-screen texts not through tr()";
}

class SpanishScreensTest : public ::testing::Test {
protected:
    std::string texts(const std::vector<const char*>& names) {
        std::string out;
        for (const char* n : names) out += app.text(QString::fromLatin1(n)).toStdString() + "|";
        return out;
    }
    // With QUORIN_SCREENSHOTS set to a folder, saves the window there as <name>.png.
    void screenshot(const char* name) {
        const QString folder = qEnvironmentVariable("QUORIN_SCREENSHOTS");
        if (folder.isEmpty()) return;
        app.settle(300);
        app.window()->grabWindow().save(folder + "/" + QString::fromLatin1(name) + ".png");
    }
    AppHarness app;
};

TEST_F(SpanishScreensTest, TheChosenLanguageIsShownAndAChangeRedrawsAtOnce) {
    app.prefs().setString(PrefKey::language, "es");
    app.prefs().save();
    ASSERT_TRUE(app.load());
    ASSERT_TRUE(app.waitForFirstSignInCheck());
    const std::vector<const char*> signIn{"SignInButton", "ForgotPasswordButton",
                                          "GotoSignUpButton"};
    EXPECT_EQ(texts(signIn), "Iniciar sesión|¿Has olvidado la contraseña?|Crear una cuenta|");
    EXPECT_EQ(app.item("txtSignInEmail")->property("placeholderText").toString(),
              "Correo electrónico");
    screenshot("es-sign-in");

    app.controller->ForgotPassword_Click();
    EXPECT_EQ(app.text("SendResetPasswordButton"), "Enviar el enlace");
    EXPECT_EQ(app.text("FinishResetButton"), "Poner la contraseña nueva");
    screenshot("es-reset-password");
    app.controller->CancelResetPassword_Click();

    // Back to English from the settings' choice, without a restart; stored for the next start.
    app.settings->setLanguage(QStringLiteral("en"));
    ASSERT_TRUE(app.waitFor([&] { return app.text("SignInButton") == "Sign in"; }));
    EXPECT_EQ(texts(signIn), "Sign in|Forgot password?|Create an account|");
    EXPECT_EQ(app.prefs().getString(PrefKey::language), "en");
}

TEST_F(SpanishScreensTest, WithoutAChoiceTheSystemsLanguageIsFollowed) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    ASSERT_TRUE(app.load());
    ASSERT_TRUE(app.waitForFirstSignInCheck());
    EXPECT_EQ(app.settings->language(), "");
    EXPECT_EQ(app.settings->uiLanguage(), "es_ES");
    EXPECT_EQ(app.text("SignInButton"), "Iniciar sesión");
    // A language without a translation shows the texts as written.
    app.settings->setLanguage(QStringLiteral("fr"));
    EXPECT_TRUE(app.waitFor([&] { return app.text("SignInButton") == "Sign in"; }));
    QLocale::setDefault(before);
}

TEST_F(SpanishScreensTest, TheSettingsScreenOfASignedInPlayerIsInSpanish) {
    Result<User> u = signUpWhenReady(app.auth(), "es@example.com", "secret-1");
    ASSERT_TRUE(u.ok()) << u.status().toString();
    ASSERT_TRUE(app.write({{"/users/" + u->uid + "/username/", "artista"}}).ok());
    app.prefs().setString(PrefKey::language, "es");
    app.prefs().setString(PrefKey::currentTheme, "Yellow");  // not a first run
    for (std::string_view seen : {PrefKey::BasicTutorial, PrefKey::SettingsInfoTutorial})
        app.prefs().setInt(seen, seen == PrefKey::BasicTutorial ? 8 : 1);
    app.prefs().save();
    ASSERT_TRUE(app.load());
    ASSERT_TRUE(app.waitForFirstSignInCheck());
    // A line that a C++ feature writes follows the language too.
    ASSERT_TRUE(app.waitFor([&] { return app.item("MayaStateText") != nullptr; }));
    EXPECT_EQ(app.text("MayaStateText"), "Sin conexión con Maya");
    app.controller->openSettings();
    ASSERT_TRUE(app.waitFor([&] { return app.text("SettingsUsernameInputField") == "artista"; }));
    EXPECT_EQ(app.text("CopyUserIDButton"), "Copiar");
    EXPECT_EQ(app.text("PlayDemoReelButton"), "Ver");
    EXPECT_EQ(app.item("SettingsTitleInputField")->property("placeholderText").toString(),
              "Puesto (por ejemplo Rigging TD)");
    screenshot("es-settings-profile");
    ASSERT_TRUE(app.click("AboutTabButton"));
    EXPECT_EQ(app.text("soundButton"), "Sonidos");
    EXPECT_EQ(app.text("LanguageSystemButton"), "Como el sistema");
    screenshot("es-settings-about");
    // Back in English, the line that the C++ feature keeps follows at once.
    app.settings->setLanguage(QStringLiteral("en"));
    EXPECT_TRUE(app.waitFor([&] { return app.text("MayaStateText") == "Not connected to Maya"; }))
        << app.text("MayaStateText").toStdString();
}

}  // namespace
}  // namespace quorin::testing

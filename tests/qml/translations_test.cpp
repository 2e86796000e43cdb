// The app's texts in other languages: no visible text of a screen escapes qsTr, every text has
// its Spanish translation, and with Spanish chosen (or as the system's language) the screens
// show Spanish, switching back to English at once.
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

const QString kQml = QStringLiteral(QUORIN_SOURCE_DIR "/src/qml");

QStringList qmlFiles() {
    QStringList files;
    QDirIterator it(kQml, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    return files;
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
    EXPECT_EQ(missing, "") << "run scripts/update-translations and translate these";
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
}

}  // namespace
}  // namespace quorin::testing

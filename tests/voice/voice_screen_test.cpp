// The voice screen on the real screens offscreen over the embedded backend: the record button
// opens it, a typed or spoken phrase runs the first matching script of each category (the
// artist's before the default ones), and what the shared command text says on the way.
#include <QAudioDevice>
#include <QMediaDevices>
#include <QQuickItem>

#include "library/libraryfixture.h"
#include "src/shell/authcontroller.h"
#include "spokenaudio.h"
#include "src/voice/audioinput.h"
#include "src/voice/pocketsphinxrecognizer.h"

namespace quorin {
namespace {

using testing::LibraryFixture;

// Drives the voice screen through its own buttons and judges each phrase by two effects: the
// result text shown and the click counts stored for the scripts. Tests seed the library before
// start(), open the screen, enter a phrase, then poll with waitFor because the counts and the
// returning prompt arrive later. Typed phrases go through the search field on the screen the
// controller opens. Spoken ones use a second fixture, which builds the screen around a recogniser
// reading WAV files, so they need no microphone.
class VoiceScreenTest : public LibraryFixture {
protected:
    // Own "Rigging": PaintSkinWeights, PaintSkinTool, MirrorJoints; the default copy's
    // "Basics": PaintSkinWeights and Outliner. Each has its script text.
    void seedLibrary() {
        const std::string own = "/scripts/" + uid + "/smallData/Rigging/";
        const std::string copy = "/scripts/" + uid + "/smallDefault/Basics/";
        const std::string script = R"j({"command":"print(1)","type":"python"})j";
        // The artist's entries start at zero clicks, so a later "1" means exactly one counted run.
        // The default copy's entries carry no clicks field.
        write({{own + "PaintSkinWeights", Value::parse(R"({"user":"custom","clicks":0})")},
               {own + "PaintSkinTool", Value::parse(R"({"user":"custom","clicks":0})")},
               {own + "MirrorJoints", Value::parse(R"({"user":"custom","clicks":0})")},
               {copy + "PaintSkinWeights", Value::parse(R"({"user":"locked"})")},
               {copy + "Outliner", Value::parse(R"({"user":"locked"})")}});
        for (const char* name : {"PaintSkinWeights", "PaintSkinTool", "MirrorJoints"})
            seed("/scripts/" + uid + "/largeData/Rigging/" + name, script.c_str());
        for (const char* name : {"PaintSkinWeights", "Outliner"})
            seed("/scripts/" + uid + "/largeDefault/Basics/" + name, script.c_str());
    }
    // The stored value is compared as JSON text: the number 1 becomes "1", and a count that does
    // not exist becomes "null".
    std::string clicks(const std::string& category, const std::string& name) {
        return read("scripts/" + uid + "/smallData/" + category + "/" + name + "/clicks").dump();
    }
    QString text() { return item("resultText")->property("text").toString(); }
    // Every script's runs, as "name=clicks" in a fixed order.
    std::string runs() {
        // The Basics counts are looked up under smallData too, while seedLibrary() puts that
        // category under smallDefault. They therefore read "null" unless something writes a count
        // into the artist's own tree.
        return "PaintSkinWeights=" + clicks("Rigging", "PaintSkinWeights") +
               " PaintSkinTool=" + clicks("Rigging", "PaintSkinTool") +
               " MirrorJoints=" + clicks("Rigging", "MirrorJoints") +
               " Basics/PaintSkinWeights=" + clicks("Basics", "PaintSkinWeights") +
               " Basics/Outliner=" + clicks("Basics", "Outliner");
    }
    // Setting the property replaces the whole phrase at once, without key events; the search
    // starts only with the button click. The function returns void because ASSERT_TRUE requires
    // it.
    void type(const char* phrase) {
        child(item("RecordingCanvas"), "voicePhraseField")->setProperty("text", phrase);
        ASSERT_TRUE(click(child(item("RecordingCanvas"), "voiceSearchButton")));
    }
};

TEST_F(VoiceScreenTest, TheRecordButtonOpensTheScreenWhichSaysWhenThereIsNoMicrophone) {
    seedLibrary();
    start();
    ASSERT_TRUE(click(item("recordButton")));
    QQuickItem* canvas = item("RecordingCanvas");
    ASSERT_NE(canvas, nullptr);
    // The microphone's recogniser comes from its module, loaded as the screen opened.
    EXPECT_NE(canvas->property("recognizer").value<SpeechRecognizer*>(), nullptr);
    EXPECT_TRUE(canvas->isVisible());
    QQuickItem* button = child(canvas, "startRecordingButton");
    EXPECT_EQ(button->property("text").toString(), "Start Recording");
    if (QMediaDevices::defaultAudioInput().isNull()) {
        EXPECT_EQ(text(), "Sorry, but this device doesn't support speech recognition");
        EXPECT_FALSE(button->isEnabled());
    }
    ASSERT_TRUE(click(child(canvas, "closeVoiceButton")));
    EXPECT_FALSE(canvas->isVisible());
}

TEST_F(VoiceScreenTest, ATypedPhraseRunsOneScriptPerCategoryTheArtistsFirst) {
    seedLibrary();
    start();
    app->controller->openVoiceScreen();
    app->app()->voice()->setFigureVisible(true);
    type("paint skin");
    // The first match of the category in the table's (key) order runs, and only it.
    ASSERT_TRUE(app->waitFor([&] { return clicks("Rigging", "PaintSkinTool") == "1"; }, 8000))
        << runs();
    app->settle(200);
    EXPECT_EQ(clicks("Rigging", "PaintSkinWeights"), "0");
    // Half a second after the match the prompt is back and the figure hidden.
    ASSERT_TRUE(app->waitFor([&] { return text() == "Say something :-)"; }, 3000))
        << text().toStdString();
    EXPECT_FALSE(item("resultImage")->isVisible());
    // What was heard, what it matched and the run's result stay on the screen.
    QQuickItem* canvas = item("RecordingCanvas");
    auto said = [&](const char* name) {
        return child(canvas, name)->property("text").toString().toStdString();
    };
    EXPECT_EQ(said("voiceHeardText"), "Heard: \u201cpaint skin\u201d");
    EXPECT_EQ(said("voiceMatchedText"), "Runs: PaintSkinTool in Rigging, PaintSkinWeights in Basics");
    ASSERT_TRUE(app->waitFor([&] { return said("voiceResultText") != "Result: waiting for Maya…"; }))
        << said("voiceResultText");
    EXPECT_EQ(said("voiceResultText"), "Result: " + app->app()->maya()->notice().toStdString());
    // The screen wears the app's theme.
    app->settings->updateColor("Blue");
    EXPECT_EQ(child(canvas, "voiceBackground")->property("color").value<QColor>(),
              app->settings->background());
}

TEST_F(VoiceScreenTest, NoMatchSaysSoThenThePromptReturns) {
    seedLibrary();
    start();
    app->controller->openVoiceScreen();
    type("paint\tskin");  // a tab is kept, so it is in no name
    // Read without waiting, because the message is replaced by the prompt soon afterwards.
    EXPECT_EQ(text(), "Nothing found! Try again...");
    ASSERT_TRUE(app->waitFor([&] { return text() == "Say something :-)"; }, 3000));
    // An empty text searches nothing and changes nothing.
    type("");
    app->settle(100);
    // The prompt has given way to the empty phrase itself, with no "Nothing found!" message.
    EXPECT_EQ(text(), "");
    EXPECT_EQ(runs(),
              "PaintSkinWeights=0 PaintSkinTool=0 MirrorJoints=0 "
              "Basics/PaintSkinWeights=null Basics/Outliner=null");
}

TEST_F(VoiceScreenTest, BeforeTheLibraryIsLoadedASearchDoesNothing) {
    start();  // no categories at all
    app->controller->openVoiceScreen();
    type("paint skin");
    app->settle(100);
    // The typed phrase stays as the result text: with no categories, not even the no-match message
    // appears.
    EXPECT_EQ(text(), "paint skin");
}

// The screen with the offline recogniser fed from WAV files that espeak-ng speaks.
class SpokenVoiceScreenTest : public VoiceScreenTest {
protected:
    void openWithRecognizer() {
        auto input = std::make_unique<WavFileInput>();
        file = input.get();
        recognizer = new PocketSphinxRecognizer(std::move(input));
        ASSERT_TRUE(recognizer->isAvailable()) << recognizer->loadError().toStdString();
        QQuickItem* canvas = app->controller->screenSystem().create(
            QStringLiteral("VoiceScreen"), item("MainCanvas"),
            {{"voice", QVariant::fromValue(app->app()->voice())},
             {"maya", QVariant::fromValue(app->app()->maya())},
             {"settings", QVariant::fromValue(app->settings)},
             {"recognizer", QVariant::fromValue(static_cast<SpeechRecognizer*>(recognizer))}});
        ASSERT_NE(canvas, nullptr);
        recognizer->setParent(canvas);
        ScreenSystem::fill(canvas);
        button = child(canvas, "startRecordingButton");
        ASSERT_TRUE(button->isEnabled());
    }
    void say(const char* phrase) {
        file->setFile(audio.say(phrase));
        ASSERT_TRUE(click(button));
        EXPECT_EQ(button->property("text").toString(), "Stop Recording");
        EXPECT_EQ(text(), "Say something :-)");
        EXPECT_TRUE(item("resultImage")->isVisible());
    }
    test::SpokenAudio audio;
    WavFileInput* file = nullptr;
    PocketSphinxRecognizer* recognizer = nullptr;
    QQuickItem* button = nullptr;
};

TEST_F(SpokenVoiceScreenTest, ASpokenNameRunsItsScript) {
    // Checked before anything is started; GTEST_SKIP returns from the test body, so a machine
    // without the program reports a skip, not a failure.
    if (!test::SpokenAudio::available()) GTEST_SKIP() << "espeak-ng is not installed";
    seedLibrary();
    start();
    openWithRecognizer();
    say("mirror joints");
    // The long limit leaves room for real speech recognition; waitFor ends as soon as the count
    // reads "1".
    ASSERT_TRUE(app->waitFor([&] { return clicks("Rigging", "MirrorJoints") == "1"; }, 20000))
        << text().toStdString();
    // By the time the run is counted, listening must already have ended without a second press.
    EXPECT_EQ(button->property("text").toString(), "Start Recording");
    ASSERT_TRUE(app->waitFor([&] { return text() == "Say something :-)"; }, 3000));
    EXPECT_FALSE(item("resultImage")->isVisible());
    EXPECT_EQ(runs(),
              "PaintSkinWeights=0 PaintSkinTool=0 MirrorJoints=1 "
              "Basics/PaintSkinWeights=null Basics/Outliner=null");
}

TEST_F(SpokenVoiceScreenTest, SpeechThatIsNoCommandShowsNoMatchThenClears) {
    if (!test::SpokenAudio::available()) GTEST_SKIP() << "espeak-ng is not installed";
    seedLibrary();
    start();
    openWithRecognizer();
    say("what time is it");
    // Waits on the start of the message only, so that if the rest differs, the exact comparison
    // below prints the actual text.
    ASSERT_TRUE(app->waitFor([&] { return text().startsWith("No results"); }, 20000));
    EXPECT_EQ(text(), "No results... Try again! \n [No match]");
    EXPECT_EQ(button->property("text").toString(), "Start Recording");
    // An unrecognised spoken phrase ends with an empty text, whereas a match or a typed miss
    // brings the prompt back.
    ASSERT_TRUE(app->waitFor([&] { return text().isEmpty(); }, 3000));
    EXPECT_FALSE(item("resultImage")->isVisible());
    EXPECT_EQ(runs(),
              "PaintSkinWeights=0 PaintSkinTool=0 MirrorJoints=0 "
              "Basics/PaintSkinWeights=null Basics/Outliner=null");
}

TEST_F(SpokenVoiceScreenTest, PressingAgainWhileListeningStops) {
    if (!test::SpokenAudio::available()) GTEST_SKIP() << "espeak-ng is not installed";
    seedLibrary();
    start();
    openWithRecognizer();
    say("mirror joints");
    // The second press comes right after say(), and its effects are checked without waiting, so
    // stopping must take hold within the click.
    ASSERT_TRUE(click(button));
    EXPECT_EQ(button->property("text").toString(), "Start Recording");
    EXPECT_FALSE(item("resultImage")->isVisible());
    EXPECT_FALSE(recognizer->isRecording());
    // Gives a late recognition result time to arrive; the count staying at "0" shows that stopping
    // discarded the phrase.
    app->settle(300);
    EXPECT_EQ(clicks("Rigging", "MirrorJoints"), "0");
}

}  // namespace
}  // namespace quorin

#include "src/voice/pocketsphinxrecognizer.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <thread>

#include "spokenaudio.h"
#include "src/voice/audioinput.h"
#include "voice/matching.h"
#include "src/voice/wavfile.h"

namespace quorin {
namespace {

const QStringList kNames = {"PaintSkinWeights", "MirrorJoints",  "Outliner",
                            "Playblast",        "ExportFBX",     "CreateLocator",
                            "FreezeTransforms", "DeleteHistory", "SnapToGrid",
                            "skinCluster_2",    "CenterPivot",   "BakeAnimation12"};

// The recogniser on WAV files, through the same pipeline as the microphone's.
class RecognizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::SpokenAudio::available()) GTEST_SKIP() << "espeak-ng is not installed";
        auto input = std::make_unique<WavFileInput>();
        m_file = input.get();
        m_recognizer = std::make_unique<PocketSphinxRecognizer>(std::move(input));
        ASSERT_TRUE(m_recognizer->isAvailable()) << m_recognizer->loadError().toStdString();
        m_recognizer->setNames(kNames);
        QObject::connect(m_recognizer.get(), &SpeechRecognizer::partialResult,
                         [this](const QString& p) { m_events << "partial:" + p; });
        QObject::connect(m_recognizer.get(), &SpeechRecognizer::endOfSpeech,
                         [this] { m_events << "end"; });
        QObject::connect(m_recognizer.get(), &SpeechRecognizer::finalResult,
                         [this](const QString& p) { finish("final:" + p); });
        QObject::connect(m_recognizer.get(), &SpeechRecognizer::error,
                         [this](const QString& e) { finish("error:" + e); });
    }

    // What the recogniser ends with for `text` said by espeak-ng: "final:<phrase>" or
    // "error:<text>".
    QString hear(const QString& text, const QString& voice = "en-us", int speed = 160) {
        const QString wav = m_audio.say(text, voice, speed);
        if (wav.isEmpty()) return "espeak-ng failed";
        m_file->setFile(wav);
        m_events.clear();
        m_last.clear();
        m_recognizer->startRecording();
        if (m_last.isEmpty()) {
            QTimer::singleShot(60000, &m_loop, &QEventLoop::quit);
            m_loop.exec();
        }
        return m_last;
    }

    void finish(const QString& what) {
        m_last = what;
        m_loop.quit();
    }

    test::SpokenAudio m_audio;
    WavFileInput* m_file = nullptr;
    std::unique_ptr<PocketSphinxRecognizer> m_recognizer;
    QStringList m_events;
    QString m_last;
    QEventLoop m_loop;
};

TEST_F(RecognizerTest, ScriptNamesAreHeardAsTheirOwnWords) {
    struct Case {
        QString said, heard;
    };
    const std::vector<Case> cases = {
        {"paint skin weights", "final:paint skin weights"},
        {"mirror joints", "final:mirror joints"},
        // Missing from the dictionary: said through espeak-ng's phonemes, or as its parts.
        {"outliner", "final:outliner"},
        {"playblast", "final:playblast"},
        // Digits come back as digits, and words the name joins with "_" as the name spells
        // them, so that the name matches.
        {"bake animation twelve", "final:bake animation 12"},
        {"skin cluster two", "final:skinCluster_2"},
        // Part of a name.
        {"snap to grid", "final:snap to grid"},
    };
    for (const auto& c : cases) EXPECT_EQ(hear(c.said).toStdString(), c.heard.toStdString());
    // The phrase runs the script it names.
    std::vector<voice::Category> own = {{"Rig", {}}};
    for (const QString& n : kNames) own[0].scripts.push_back({n.toStdString(), "custom"});
    const auto found = voice::findMatches("bake animation 12", own, {});
    ASSERT_EQ(found.matches.size(), 1u);
    EXPECT_EQ(found.matches[0].script, "BakeAnimation12");
}

TEST_F(RecognizerTest, PartialResultsComeBeforeTheEndOfSpeech) {
    EXPECT_EQ(hear("freeze transforms").toStdString(), "final:freeze transforms");
    ASSERT_FALSE(m_events.isEmpty());
    EXPECT_TRUE(m_events.first().startsWith("partial:")) << m_events.join(" | ").toStdString();
    EXPECT_EQ(m_events.last(), "end");
}

TEST_F(RecognizerTest, SpeechThatIsNoCommandEndsAsNoMatch) {
    for (const char* said : {"what time is it", "the weather is nice today",
                             "open the window please", "thank you very much"})
        EXPECT_EQ(hear(said).toStdString(), "error:No match") << said;
}

TEST_F(RecognizerTest, StoppingDropsThePhraseWithoutEvents) {
    EXPECT_EQ(hear("outliner").toStdString(), "final:outliner");
    m_last.clear();
    m_file->setFile(m_audio.say("mirror joints"));
    m_events.clear();
    m_recognizer->startRecording();
    EXPECT_TRUE(m_recognizer->isRecording());
    m_recognizer->stopRecording();
    QTimer::singleShot(200, &m_loop, &QEventLoop::quit);
    m_loop.exec();
    EXPECT_FALSE(m_recognizer->isRecording());
    EXPECT_TRUE(m_last.isEmpty()) << m_last.toStdString();
    // The decoder is still warm for the next phrase.
    EXPECT_EQ(hear("mirror joints").toStdString(), "final:mirror joints");
}

// The decoder runs on its own thread; every event reaches the interface thread, and the
// recogniser can go away in the middle of a phrase.
TEST_F(RecognizerTest, TheWorkerAnswersOnTheInterfaceThreadAndStopsMidPhrase) {
    const std::thread::id ui = std::this_thread::get_id();
    ASSERT_NE(m_recognizer->decoderThread(), std::thread::id());
    ASSERT_NE(m_recognizer->decoderThread(), ui);
    std::vector<std::thread::id> threads;
    for (auto signal : {&SpeechRecognizer::partialResult, &SpeechRecognizer::finalResult,
                        &SpeechRecognizer::error})
        QObject::connect(m_recognizer.get(), signal,
                         [&threads] { threads.push_back(std::this_thread::get_id()); });
    EXPECT_EQ(hear("delete history").toStdString(), "final:delete history");
    ASSERT_GE(threads.size(), 2u);  // partial results and the final one
    for (std::thread::id t : threads) EXPECT_EQ(t, ui);

    // A long phrase, dropped with the recogniser after its first partial result.
    m_file->setFile(
        m_audio.say("paint skin weights and mirror joints and create locator", "en-us", 100));
    m_events.clear();
    m_last.clear();
    m_recognizer->startRecording();
    QTimer::singleShot(60000, &m_loop, &QEventLoop::quit);
    QObject::connect(m_recognizer.get(), &SpeechRecognizer::partialResult, &m_loop,
                     &QEventLoop::quit);
    m_loop.exec();
    ASSERT_FALSE(m_events.isEmpty());
    ASSERT_TRUE(m_events.first().startsWith("partial:")) << m_events.join(" | ").toStdString();
    ASSERT_TRUE(m_last.isEmpty());
    m_recognizer.reset();  // joins the worker
    QTimer::singleShot(300, &m_loop, &QEventLoop::quit);
    m_loop.exec();
    EXPECT_TRUE(m_last.isEmpty()) << m_last.toStdString();
}

TEST(WavFileTest, BadFilesGiveClearErrors) {
    test::SpokenAudio audio;
    auto missing = voice::readWav16k("/nonexistent/x.wav");
    EXPECT_FALSE(missing.ok());
    QTemporaryDir dir;
    const QString junk = dir.filePath("junk.wav");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("RIFF\x04\0\0\0WAVEjunk", 16));
    }
    auto bad = voice::readWav16k(junk.toStdString());
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.status().message().find("no audio format"), std::string::npos);
    if (!test::SpokenAudio::available()) return;
    // espeak-ng writes 22,050 Hz: a second of speech comes out as about 16,000 samples.
    auto ok = voice::readWav16k(audio.say("one two three four five").toStdString());
    ASSERT_TRUE(ok.ok());
    EXPECT_GT(ok->size(), 16000u);
}

}  // namespace
}  // namespace quorin

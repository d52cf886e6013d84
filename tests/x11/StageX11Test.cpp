// The stage with the Linux clipboard, keys and windows: a sentence selected in a test window goes
// on stage, the clipboard is given back byte for byte, Esc closes the stage and the keys typed
// next reach the test window. A screenshot of the stage goes to $BRIXOL_SHOTS (the temporary
// folder when unset).

#include "TextX11Support.h"
#include "settings/Font_.h"
#include "stage/CardMeasurer.h"
#include "stage/ClipCopier.h"
#include "stage/StagePanel.h"
#include "ui/ViewEngine.h"

#include <QDir>

using namespace brixol;

namespace {

struct StageX11 : TextX11Fixture {
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ViewEngine> engine;
    std::unique_ptr<ClipCopier> copier;
    CardMeasurer measurer;
    StagePanel* panel = nullptr;
    std::unique_ptr<Stage> stage;
    std::vector<QString> notices;

    void SetUp() override
    {
        TextX11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Font_::registerBundled();
        settings = std::make_unique<Settings>(defaults, login);
        engine = std::make_unique<ViewEngine>(*settings, appearance);
        copier = std::make_unique<ClipCopier>(*tools, *fp.platform.clipboard);
        stage = std::make_unique<Stage>(
            fp.platform, *copier, measurer,
            [this](StageModel& m, Stage& c) {
                auto p = std::make_unique<StagePanel>(*fp.platform.windows, engine.get(), m, c);
                panel = p.get();
                return p;
            },
            [this](const QString&, const QString& title, const QString&) { notices.push_back(title); });
    }
};

} // namespace

TEST_F(StageX11, ASelectedSentenceGoesOnStageAndTheClipboardStaysAsItWas)
{
    const QString own = QString::fromUtf8("the user's own clipboard — ما نسخه المستخدم");
    ownClipboard(own);
    const QString sentence = QString::fromUtf8("Hello مرحبا بكم في العرض");
    const Probe probe = startProbe({"field", "stage probe", sentence});
    ASSERT_TRUE(probe.ready);
    ASSERT_TRUE(focus(probe.window));

    stage->toggle();
    ASSERT_TRUE(waitFor([&] { return stage->model().present(); })) << "notices: " << notices.size();
    EXPECT_EQ(stage->model().plainText(), sentence);
    EXPECT_TRUE(stage->model().rightToLeft());
    ASSERT_TRUE(waitFor([&] { return panel->isVisible() && panel->isKey(); }));
    settle(700); // the card's entrance
    const QString shots = qEnvironmentVariable("BRIXOL_SHOTS", QDir::tempPath());
    run("import", {"-window", "root", QDir(shots).filePath("stage.png")});

    EXPECT_EQ(readClipboard().toUtf8(), own.toUtf8()) << "the clipboard is given back byte for byte";

    // Esc closes the stage and lets the keyboard go: the next keys reach the test window.
    ASSERT_TRUE(run("xdotool", {"key", "Escape"}));
    ASSERT_TRUE(waitFor([&] { return !stage->model().present(); }));
    EXPECT_FALSE(panel->isKey());
    ASSERT_TRUE(waitFor([&] { return !panel->isVisible(); }));
    ASSERT_TRUE(focus(probe.window));
    ASSERT_TRUE(run("xdotool", {"type", "--delay", "30", "abc"}));
    EXPECT_TRUE(waitForLine(probe, "text:abc")) << "the typed keys replaced the selection in the test window";
}

TEST_F(StageX11, NothingSelectedShowsTheClipboardsText)
{
    ownClipboard("from the clipboard");
    const Probe probe = startProbe({"field", "stage empty probe", ""});
    ASSERT_TRUE(probe.ready);
    ASSERT_TRUE(focus(probe.window));
    stage->toggle();
    ASSERT_TRUE(waitFor([&] { return stage->model().present() || !notices.empty(); }));
    EXPECT_EQ(stage->model().plainText(), "from the clipboard");
    stage->toggle(); // closes without copying
    EXPECT_FALSE(stage->model().present());
    EXPECT_EQ(readClipboard(), "from the clipboard");
}

// The stage's copy through the text tools over the fake platform: what it brings, that the
// clipboard is given back, that a concealed clipboard is never read, and one copy at a time.

#include "stage/ClipCopier.h"
#include "stage/StageFit.h"
#include "text/TextFixture.h"

using namespace brixol;

namespace {

struct ClipCopierTest : TextFixture {
    ClipCopier copier{tools, *fp.clipboard};
    std::optional<SelectionCopier::Result> got;

    void copy()
    {
        got.reset();
        copier.copy([this](const SelectionCopier::Result& r) { got = r; });
        EXPECT_TRUE(copier.busy());
        fp.scheduler->advance(2);
        EXPECT_FALSE(copier.busy());
    }
    int copyStrokes() const
    {
        int n = 0;
        for (const KeyStroke& k : fp.keyPoster->posted)
            n += k.keysym == 'c';
        return n;
    }
};

// Every character 0.6 × size wide, lines of size + 16.
class WideMeasurer final : public TextMeasurer {
public:
    Size measure(const QString& text, double size, double width) const override
    {
        return {std::min(width, 0.6 * size * double(text.size())), size + 16};
    }
};

} // namespace

TEST_F(ClipCopierTest, ASelectionIsBroughtAndTheClipboardGivenBack)
{
    EXPECT_TRUE(copier.trusted());
    copies(QString("the selection"));
    copy();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->selection, "the selection");
    EXPECT_EQ(got->clipboardText, std::nullopt) << "not needed";
    EXPECT_EQ(fp.clipboard->text(), "the user's");
    EXPECT_FALSE(tools.clip().busy());
}

TEST_F(ClipCopierTest, NothingSelectedBringsTheClipboardsOwnTextButNeverAConcealedOne)
{
    copies(std::nullopt);
    copy();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->selection, std::nullopt);
    EXPECT_EQ(got->clipboardText, "the user's");

    fp.clipboard->offer({{"text/plain", "x-kde-passwordManagerHint"}, "hunter2", {}, {}},
                        {{"x-kde-passwordManagerHint", "secret"}});
    copy();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->clipboardText, std::nullopt) << "a secret never goes on stage";
}

TEST_F(ClipCopierTest, ASecondStageCallDuringTheCopyIsIgnored)
{
    copies(QString("once"));
    const WideMeasurer measurer;
    Stage stage(fp.platform, copier, measurer,
                [](StageModel&, Stage&) -> std::unique_ptr<StageSurface> {
                    struct Quiet final : StageSurface {
                        void setFrame(const Rect&) override {}
                        void orderFront() override {}
                        void orderOut() override {}
                        bool isVisible() const override { return false; }
                        void makeKey() override {}
                        void resignKey() override {}
                        bool isKey() const override { return false; }
                    };
                    return std::make_unique<Quiet>();
                },
                {});
    stage.toggle();
    stage.toggle();
    fp.scheduler->advance(2);
    EXPECT_EQ(copyStrokes(), 1);
    EXPECT_EQ(stage.model().text(), "once");

    // Another tool holds the clipboard: the stage's call leaves it alone.
    stage.hide();
    fp.scheduler->advance(1);
    ASSERT_TRUE(tools.clip().begin(&tools, [] {}));
    stage.toggle();
    fp.scheduler->advance(2);
    EXPECT_EQ(copyStrokes(), 1);
    EXPECT_FALSE(stage.model().present());
    tools.clip().end();
}

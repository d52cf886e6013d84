// The layout correction over offline key maps compiled from names, and its run over the fakes.

#include "TextFixture.h"

using namespace brixol;

namespace {

const QString lamAlef = QString::fromUtf8("لا");

struct Layouts : TextFixture {
    LayoutFixer& fixer() { return tools.fixer(); }
    void load(const QString& names)
    {
        fp.keyboardLayouts->load(names);
        fixer().build();
    }
};

TEST_F(Layouts, EachGroupsLanguageFromTheRulesAndTheLowestGroupOfEach)
{
    struct Case {
        const char* layouts;
        std::optional<int> en, ar;
    };
    const Case cases[] = {
        {"us,ara", 0, 1}, {"ara,us", 1, 0}, {"gb,ara", 0, 1}, {"ara,us,gb", 1, 0}, {"fr", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        fp.keyboardLayouts->load(c.layouts);
        fixer().build();
        EXPECT_EQ(fixer().enGroup(), c.en) << c.layouts;
        EXPECT_EQ(fixer().arGroup(), c.ar) << c.layouts;
    }
    const auto groups = fp.keyboardLayouts->groups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].language, "fr");

    // Without both layouts the maps keep what they held.
    load("us,ara");
    const auto before = fixer().enToAr().size();
    load("fr");
    EXPECT_EQ(fixer().enToAr().size(), before);
    EXPECT_GT(before, 60);
}

TEST_F(Layouts, TheMapsFollowTheKeysOfBothLayouts)
{
    load("us,ara");
    const auto& enToAr = fixer().enToAr();
    const auto& arToEn = fixer().arToEn();
    // "<" and ">" are on the ISO key and on comma and period; the later key wins one way, the
    // earlier one the other way.
    EXPECT_EQ(enToAr.value("<"), ",");
    EXPECT_EQ(enToAr.value(">"), ".");
    EXPECT_EQ(arToEn.value("|"), "<");
    EXPECT_EQ(arToEn.value(","), "<");
    // The Arabic layout mirrors the parentheses.
    EXPECT_EQ(enToAr.value("("), ")");
    EXPECT_EQ(enToAr.value(")"), "(");
    // Harakat sit on shifted letters.
    EXPECT_EQ(enToAr.value("A"), QString(QChar(0x0650)));
    EXPECT_EQ(enToAr.value("Q"), QString(QChar(0x064E)));
    EXPECT_EQ(arToEn.value(QString(QChar(0x064E))), "Q");
    // Lam-alef: typed as one presentation form, kept as lam and alef; both find the key.
    EXPECT_EQ(enToAr.value("b"), lamAlef);
    EXPECT_EQ(arToEn.value(lamAlef), "b");
    EXPECT_EQ(arToEn.value(QString(QChar(0xFEFB))), "b");
    EXPECT_EQ(enToAr.value("G"), QString::fromUtf8("لأ"));
    // Same output in both layouts (digits), space and keys without text are left out.
    EXPECT_FALSE(enToAr.contains("1"));
    EXPECT_FALSE(enToAr.contains(" "));
    EXPECT_FALSE(enToAr.contains("\t"));
    for (auto it = enToAr.begin(); it != enToAr.end(); ++it) {
        EXPECT_NE(it.key(), it.value());
        EXPECT_FALSE(it.value().isEmpty());
    }
}

TEST_F(Layouts, ConvertBothWays)
{
    load("us,ara");
    struct Case {
        QString in, out;
        bool toArabic;
    };
    const Case cases[] = {
        {"lvpfh", "مرحبا", true},
        {"اثممخ", "hello", false},
        {lamAlef, "b", false},
        {QString(QChar(0xFEFB)), "b", false},
        {"سِ", "sA", false},   // a letter and its haraka are one grapheme
        {"aس", "شس", true},   // equal counts go towards Arabic
        {"123", "123", true}, // digits only
        {"", "", true},
        {"lvpfh lvpfh\nlvpfh", "مرحبا مرحبا\nمرحبا", true},
        {"اثممخ 😀\nاثممخ", "hello 😀\nhello", false},
        {"lvpfh 😀", "مرحبا 😀", true},
        {"(lvpfh)", ")مرحبا(", true},
    };
    for (const Case& c : cases) {
        const auto r = fixer().convert(c.in);
        EXPECT_EQ(r.text, c.out) << c.in.toStdString();
        EXPECT_EQ(r.toArabic, c.toArabic) << c.in.toStdString();
    }
}

struct FixRun : Layouts {
    std::vector<QString> pasted; // the clipboard's text at each paste keystroke
    std::optional<QString> selection;
    std::optional<QString> lineBeforeCaret;
    bool lineSelected = false;

    FixRun()
    {
        load("us,ara");
        fp.keyPoster->onPost = [this](const KeyStroke& k) {
            if (k.keysym == 'c') {
                const auto& offered = lineSelected ? lineBeforeCaret : selection;
                if (offered)
                    fp.clipboard->offerText(*offered);
            } else if (k.keysym == 'v') {
                pasted.push_back(fp.clipboard->content.text.value_or("(no text)"));
            } else if (k.keysym == 0xff50) {
                lineSelected = true;
            }
        };
    }
    void runToEnd()
    {
        fixer().run();
        fp.scheduler->advance(3);
    }
};

TEST_F(FixRun, SelectedGibberishIsReplacedAndTheArabicLayoutBecomesActive)
{
    selection = "lvpfh";
    runToEnd();
    EXPECT_EQ(pasted, std::vector<QString>{"مرحبا"});
    EXPECT_EQ(fp.keyboardLayouts->selected, std::vector<int>{1});
    EXPECT_EQ(fp.clipboard->content.text, QString("the user's"));
    EXPECT_FALSE(fixer().running());
    EXPECT_FALSE(tools.clip().busy());
}

TEST_F(FixRun, NothingSelectedTakesTheLineBeforeTheCaret)
{
    lineBeforeCaret = "اثممخ";
    runToEnd();
    ASSERT_GE(fp.keyPoster->posted.size(), 3u);
    EXPECT_EQ(fp.keyPoster->posted[1], (KeyStroke{0xff50, KeyStroke::Shift}));
    EXPECT_EQ(pasted, std::vector<QString>{"hello"});
    EXPECT_EQ(fp.keyboardLayouts->selected, std::vector<int>{0});
    EXPECT_EQ(fp.clipboard->content.text, QString("the user's"));
}

TEST_F(FixRun, TextThatConvertsToItselfOrNothingAtAllIsLeftAlone)
{
    selection = "1234";
    runToEnd();
    EXPECT_TRUE(pasted.empty());
    EXPECT_TRUE(fp.keyboardLayouts->selected.empty());
    EXPECT_EQ(fp.clipboard->content.text, QString("the user's"));

    selection.reset();
    lineSelected = false;
    runToEnd();
    EXPECT_TRUE(pasted.empty());
    EXPECT_EQ(fp.clipboard->content.text, QString("the user's"));
    EXPECT_FALSE(fixer().running());
}

TEST_F(FixRun, ASecondRunInFlightAndAnUntrustedRunDoNothing)
{
    selection = "lvpfh";
    fixer().run();
    fixer().run();
    fp.scheduler->advance(3);
    EXPECT_EQ(pasted.size(), 1u);
    EXPECT_EQ(std::count_if(fp.keyPoster->posted.begin(), fp.keyPoster->posted.end(),
                            [](const KeyStroke& k) { return k.keysym == 'c'; }),
              1);

    fp.keyPoster->posted.clear();
    fp.keyPoster->present = false;
    runToEnd();
    EXPECT_TRUE(fp.keyPoster->posted.empty());
    EXPECT_EQ(pasted.size(), 1u);
}

TEST_F(FixRun, TheCopyWaitsForTheSnapshotAndAnotherToolIsRefusedMeanwhile)
{
    selection = "lvpfh";
    fp.clipboard->deferred = true; // the user's content is slow to come
    fixer().run();
    fp.scheduler->advance(1);
    EXPECT_TRUE(fp.keyPoster->posted.empty()) << "no copy before the user's content is held";
    EXPECT_TRUE(tools.clip().busy());
    tools.translate();
    fp.scheduler->advance(1);
    ASSERT_EQ(fp.clipboard->waiting.size(), 1u) << "the translation borrowed nothing";

    fp.clipboard->deferred = false;
    fp.clipboard->answer();
    fp.scheduler->advance(3);
    EXPECT_EQ(pasted, std::vector<QString>{"مرحبا"});
    EXPECT_EQ(fp.clipboard->content.text, QString("the user's"));
    EXPECT_FALSE(fixer().running());
    EXPECT_FALSE(tools.clip().busy());
}

// The text tools go away (the program quits) while the owner is still answering.
TEST(FixLifetime, ToolsGoneBeforeTheAnswerDoNothing)
{
    for (const bool snapshotAnswered : {false, true}) {
        FakePlatform fp;
        fp.activeWindow->active = TextRig::editor;
        fp.activeWindow->classes[TextRig::editor] = "Gedit";
        fp.clipboard->offerText("the user's");
        fp.keyPoster->onPost = [&fp](const KeyStroke& k) {
            if (k.keysym == 'c')
                fp.clipboard->offerText("lvpfh");
        };
        auto tools = std::make_unique<TextTools>(fp.platform, nullptr, [](double) {});
        fp.keyboardLayouts->load("us,ara");
        tools->fixer().build();
        fp.clipboard->deferred = true;
        tools->fixer().run();
        fp.scheduler->advance(0.1);
        if (snapshotAnswered) {
            fp.clipboard->answer();
            fp.scheduler->advance(0.1); // the copy key; its text is being read
        }
        ASSERT_EQ(fp.clipboard->waiting.size(), 1u) << snapshotAnswered;
        const auto keys = fp.keyPoster->posted.size();
        tools.reset();
        fp.clipboard->answer();
        fp.scheduler->advance(3);
        EXPECT_EQ(fp.keyPoster->posted.size(), keys) << snapshotAnswered;
        EXPECT_EQ(fp.clipboard->content.text, QString(snapshotAnswered ? "lvpfh" : "the user's")) << snapshotAnswered;
    }
}

} // namespace

#include "settings/Settings.h"
#include "platform/fake/Fakes.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brixol;

namespace {

struct Store {
    MemoryDefaults d;
    FakeLoginItem login;
    std::unique_ptr<Settings> s;
    Settings& make()
    {
        s = std::make_unique<Settings>(d, login);
        return *s;
    }
};

} // namespace

TEST(Settings, AnEmptyDomainGivesEveryDefaultAndIsFilledWithTheStoredKeys)
{
    Store st;
    Settings& s = st.make();
    EXPECT_TRUE(s.enabled());
    EXPECT_TRUE(s.ring());
    EXPECT_FALSE(s.spotlight());
    EXPECT_TRUE(s.clicks());
    EXPECT_FALSE(s.sounds());
    EXPECT_FALSE(s.trail());
    EXPECT_TRUE(s.shake());
    EXPECT_FALSE(s.autoFade());
    EXPECT_EQ(s.accent(), Accent::ink);
    EXPECT_EQ(s.penAccent(), Accent::red);
    EXPECT_EQ(s.ringStyle(), RingStyle::ring);
    EXPECT_EQ(s.size(), 1.0);
    EXPECT_EQ(s.spotRadius(), 150.0);
    EXPECT_EQ(s.dim(), 0.55);
    EXPECT_EQ(s.zoom(), 2.0);
    EXPECT_FALSE(s.keys());
    EXPECT_FALSE(s.keysAll());
    EXPECT_TRUE(s.boxOn());
    EXPECT_EQ(s.keepHours(), 1.0);
    EXPECT_FALSE(s.autoPaste());
    EXPECT_TRUE(s.layoutFix());
    EXPECT_TRUE(s.smartInk());
    EXPECT_FALSE(s.pointer());
    EXPECT_TRUE(s.autoMeeting());
    EXPECT_FALSE(s.meetingApp().has_value());
    EXPECT_EQ(s.prompterText(), "");
    EXPECT_EQ(s.prompterSize(), 30.0);
    EXPECT_EQ(s.prompterSpeed(), 40.0);
    EXPECT_EQ(s.markStyle(), MarkStyle::fill);
    EXPECT_EQ(s.markAccent(), Accent::blue);
    EXPECT_FALSE(s.drawing());
    EXPECT_FALSE(s.zoomOn());
    EXPECT_EQ(s.tool(), Tool::pen);
    EXPECT_FALSE(s.loginEnabled());

    QStringList keys = st.d.keys();
    keys.sort();
    QStringList expected = Settings::persistedKeys();
    expected.sort();
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(keys.size(), 29);
    EXPECT_EQ(st.d.values["accent"], "ink");
    EXPECT_EQ(st.d.values["enabled"], true);
    EXPECT_EQ(st.d.values["zoom"], 2.0);
    EXPECT_EQ(st.d.values["prompterText"], "");
}

TEST(Settings, LoadRulesPerType)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* key;
        QJsonValue stored;
        QJsonValue loaded; // what the domain holds afterwards
        bool reset;        // the stored value was unusable: a copy of the domain is kept first
    };
    const Case cases[] = {
        {"enabled", "yes", true, true},   // a string gives the default and is rewritten as a boolean
        {"enabled", "false", true, true}, //
        {"sounds", "true", false, true},  //
        {"sounds", true, true, false},    //
        {"sounds", 1, true, false},       // the numbers 0 and 1 are booleans
        {"ring", 0, false, false},        //
        {"ring", 2, true, true},          // any other number is not
        {"ring", QJsonArray{true}, true, true},
        {"keepHours", 24, 24.0, false}, // an integer for a double
        {"keepHours", "24", 1.0, true}, //
        {"keepHours", nan, 1.0, true},  // unusable: would empty the box
        {"zoom", std::numeric_limits<double>::infinity(), 2.0, true},
        {"zoom", 3.5, 3.5, false},                //
        {"zoom", true, 2.0, true},                //
        {"accent", "purple", "ink", true},        // no raw value of the option
        {"accent", "Red", "ink", true},           // raw values are case-sensitive
        {"accent", "green", "green", false},      //
        {"penAccent", QJsonValue(), "red", true}, // null
        {"ringStyle", "disc", "disc", false},     //
        {"ringStyle", "Disc", "ring", true},      //
        {"markStyle", "underline", "underline", false},
        {"markStyle", 1, "fill", true},          //
        {"markAccent", "white", "white", false}, //
        {"prompterText", "سطر", "سطر", false},   //
        {"prompterText", 7, "", true},           //
    };
    for (const Case& c : cases) {
        Store st;
        st.d.values.insert(c.key, c.stored);
        st.d.values.insert("welcomed", true); // not the store's: never judged, never dropped
        st.make();
        const std::string what = std::string(c.key) + " stored as " + c.stored.toVariant().toString().toStdString();
        EXPECT_EQ(st.d.values.value(c.key), c.loaded) << what;
        ASSERT_EQ(st.d.copies.size(), c.reset ? 1u : 0u) << what;
        if (c.reset) {
            EXPECT_EQ(st.d.copies[0], (QJsonObject{{c.key, c.stored}, {"welcomed", true}}))
                << what << ": the copy is the domain as it was before the rewrite";
        }
        EXPECT_EQ(st.d.values.value("welcomed"), true) << what;
    }
}

TEST(Settings, SeveralUnusableValuesAreNamedInLoadOrderAndKeptInOneCopy)
{
    Store st;
    const QJsonObject stored{{"accent", "mauve"}, {"enabled", "false"}, {"zoom", 3.0}, {"loginOff", "yes"}};
    st.d.values = stored;
    EXPECT_EQ(Settings::unusableStoredKeys(st.d), (QStringList{"enabled", "accent"}));
    st.make();
    ASSERT_EQ(st.d.copies.size(), 1u);
    EXPECT_EQ(st.d.copies[0], stored);
    EXPECT_TRUE(Settings::unusableStoredKeys(st.d).isEmpty()) << "the rewrite leaves only usable values";
}

TEST(Settings, TheScriptIsCutToTheLengthTheStoreKeeps)
{
    const qsizetype max = Settings::maxPrompterTextLength;
    const struct {
        qsizetype length;
        qsizetype kept;
    } cases[] = {{0, 0}, {max - 1, max - 1}, {max, max}, {max + 1, max}, {max * 2, max}};
    for (const auto& c : cases) {
        Store st;
        Settings& s = st.make();
        s.setPrompterText(QString(c.length, QChar(u'س')));
        EXPECT_EQ(s.prompterText().size(), c.kept) << c.length;
        EXPECT_EQ(st.d.values.value("prompterText").toString().size(), c.kept) << c.length;
    }
    // A longer stored script is cut as it loads.
    Store st;
    st.d.values.insert("prompterText", QString(max + 5, QChar('a')));
    EXPECT_EQ(st.make().prompterText().size(), max);
}

TEST(Settings, RunTimeMembersStartFromTheirDefaultsWhateverTheDomainHolds)
{
    Store st;
    st.d.values.insert("drawing", true);
    st.d.values.insert("zoomOn", true);
    st.d.values.insert("tool", 2);
    st.d.values.insert("meetingApp", "Zoom");
    Settings& s = st.make();
    EXPECT_FALSE(s.drawing());
    EXPECT_FALSE(s.zoomOn());
    EXPECT_EQ(s.tool(), Tool::pen);
    EXPECT_FALSE(s.meetingApp());

    s.setDrawing(true);
    s.setTool(Tool::rect);
    s.setMeetingApp(QString("Zoom"));
    EXPECT_EQ(st.d.values.value("drawing"), true) << "run-time members are never written";
    EXPECT_EQ(st.d.values.value("tool"), 2);
}

TEST(Settings, EveryAssignmentIsAnnouncedAndWrittenEvenWithoutAChange)
{
    Store st;
    Settings& s = st.make();
    const int writesAfterLoad = st.d.writes["keepHours"];
    QSignalSpy willChange(&s, &Settings::willChange);
    QSignalSpy notify(&s, &Settings::keepHoursChanged);
    std::vector<std::pair<double, double>> stream; // (published, held while published)
    auto sub = s.keepHoursStream().subscribe([&](const double& v) { stream.emplace_back(v, s.keepHours()); });

    s.setKeepHours(1.0);
    s.setKeepHours(1.0);
    s.setKeepHours(24);
    EXPECT_EQ(st.d.writes["keepHours"], writesAfterLoad + 3);
    EXPECT_EQ(willChange.count(), 3);
    EXPECT_EQ(notify.count(), 3);
    EXPECT_EQ(stream, (std::vector<std::pair<double, double>>{{1.0, 1.0}, {1.0, 1.0}, {24.0, 1.0}}));
    EXPECT_EQ(st.d.values["keepHours"], 24.0);

    // The views' raw forms go through the same path; an unknown raw value changes nothing.
    s.setAccentRaw("blue");
    s.setAccentRaw("navy");
    s.setToolRaw(3);
    s.setToolRaw(4);
    EXPECT_EQ(s.accent(), Accent::blue);
    EXPECT_EQ(s.tool(), Tool::rect);
    EXPECT_EQ(st.d.values["accent"], "blue");
}

TEST(Settings, QmlSeesEveryMemberAndItsNotifications)
{
    Store st;
    Settings& s = st.make();
    EXPECT_EQ(s.property("accent").toString(), "ink");
    EXPECT_EQ(s.property("tool").toInt(), 0);
    EXPECT_TRUE(s.setProperty("ringStyle", "disc"));
    EXPECT_EQ(s.ringStyle(), RingStyle::disc);
    QSignalSpy drawing(&s, SIGNAL(drawingChanged()));
    s.setProperty("drawing", true);
    s.setProperty("drawing", true);
    EXPECT_EQ(drawing.count(), 2);
}

TEST(Settings, LoginItemState)
{
    Store st;
    st.login.current = LoginItem::Status::Enabled;
    Settings& s = st.make();
    EXPECT_TRUE(s.loginEnabled());
    EXPECT_FALSE(st.d.values.contains("loginEnabled"));

    st.login.unregisterFails = true;
    s.setLogin(false);
    EXPECT_EQ(st.d.values["loginOff"], true) << "the wish is kept even when the system refuses";
    EXPECT_TRUE(s.loginEnabled());

    st.login.statusAfterRegister = LoginItem::Status::RequiresApproval;
    s.setLogin(true);
    EXPECT_EQ(st.d.values["loginOff"], false);
    EXPECT_FALSE(s.loginEnabled());
}

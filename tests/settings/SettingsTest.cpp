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
    };
    const Case cases[] = {
        {"enabled", "yes", true},         // a string gives the default and is rewritten as a boolean
        {"sounds", "true", false},        //
        {"sounds", true, true},           //
        {"sounds", 1, true},              // the numbers 0 and 1 are booleans
        {"ring", 0, false},               //
        {"ring", 2, true},                // any other number is not
        {"ring", QJsonArray{true}, true}, //
        {"keepHours", 24, 24.0},          // an integer for a double
        {"keepHours", "24", 1.0},         //
        {"keepHours", nan, 1.0},          // unusable: would empty the box
        {"zoom", std::numeric_limits<double>::infinity(), 2.0},
        {"zoom", 3.5, 3.5},                 //
        {"zoom", true, 2.0},                //
        {"accent", "purple", "ink"},        // no raw value of the option
        {"accent", "Red", "ink"},           // raw values are case-sensitive
        {"accent", "green", "green"},       //
        {"penAccent", QJsonValue(), "red"}, // null
        {"ringStyle", "disc", "disc"},      //
        {"ringStyle", "Disc", "ring"},      //
        {"markStyle", "underline", "underline"},
        {"markStyle", 1, "fill"},         //
        {"markAccent", "white", "white"}, //
        {"prompterText", "سطر", "سطر"},   //
        {"prompterText", 7, ""},          //
    };
    for (const Case& c : cases) {
        Store st;
        st.d.values.insert(c.key, c.stored);
        st.make();
        EXPECT_EQ(st.d.values.value(c.key), c.loaded)
            << c.key << " stored as " << c.stored.toVariant().toString().toStdString();
    }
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

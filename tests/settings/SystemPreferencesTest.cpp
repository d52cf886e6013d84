#include "platform/fake/Fakes.h"
#include "platform/linux/GtkCssSelectionColor.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

const Settings::SelColor& entry(const QString& id)
{
    for (const Settings::SelColor& c : Settings::selColors())
        if (c.id == id)
            return c;
    throw std::runtime_error("no such colour");
}

TEST(SelColor, ReadingTheStoredValue)
{
    struct Case {
        std::optional<QString> stored;
        const char* expected;
    } cases[] = {
        {std::nullopt, "Auto"},
        {QString(), "Auto"},
        {"   ", "Auto"},
        {"0.968627 0.831373 1.000000 Purple", "Purple"},
        {"0.968627 0.831373 1.000000 purple", "Purple"}, // no such id: the nearest by numbers
        {"0.698039 0.949020 0.905882 Other", "Mint"},
        {"0.85 0.85 0.86 Other", "Graphite"},
        {"0.5 0.5 0.5 Other", "Green"},
        {"0.5  0.5   0.5 Other", "Green"}, // runs of spaces are one separator
        {"1 0.733333 0.721569 Other", "Red"},
        {"Orange", "Orange"}, // the name alone decides
        {"x y z Yellow", "Yellow"},
        {"0.5 Other", "Auto"},          // two words
        {"zero 0.5 0.5 Other", "Auto"}, // not a number, and no id at the end
        {"0.5 0.5 nan Other", "Auto"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Settings::selColorFor(c.stored).id, c.expected) << c.stored.value_or("<none>").toStdString();
}

TEST(SelColor, ATieKeepsTheEarlierEntry)
{
    const std::vector<Settings::SelColor> table{{"A", "", 0, 0, 0}, {"B", "", 1, 1, 1}, {"C", "", 0.5, 0.5, 0.5}};
    EXPECT_EQ(Settings::nearestSelColor(0.25, 0.25, 0.25, table).id, "A"); // A and C both 0.75 away
    EXPECT_EQ(Settings::nearestSelColor(0.75, 0.75, 0.75, table).id, "B"); // B and C both 0.75 away
    EXPECT_EQ(Settings::nearestSelColor(0.5, 0.5, 0.5, table).id, "C");
}

TEST(SelColor, TableAndValueStrings)
{
    ASSERT_EQ(Settings::selColors().size(), 9u);
    EXPECT_EQ(Settings::selColors().front().id, "Auto");
    EXPECT_EQ(Settings::selColors().front().name, QString::fromUtf8("تلقائي"));
    EXPECT_EQ(entry("Mint").name, QString::fromUtf8("نعناعي"));
    EXPECT_EQ(entry("Graphite").name, QString::fromUtf8("رمادي"));
    EXPECT_EQ(Settings::selColorValue(entry("Auto")), std::nullopt);
    EXPECT_EQ(Settings::selColorValue(entry("Mint")), QString("0.698039 0.949020 0.905882 Other"));
    EXPECT_EQ(Settings::selColorValue(entry("Purple")), QString("0.968627 0.831373 1.000000 Purple"));
    // Every choice reads back as itself.
    for (const Settings::SelColor& c : Settings::selColors())
        EXPECT_EQ(Settings::selColorFor(Settings::selColorValue(c)), c) << c.id.toStdString();
}

TEST(SelColor, SettingWritesTheServiceAndAnnounces)
{
    FakePlatform fake;
    Settings s(*fake.defaults, *fake.loginItem);
    EXPECT_EQ(s.selColor().id, "Auto"); // no service yet
    s.useSystemPreferences(fake.selectionColor, fake.screenshotDefaults);
    int announced = 0;
    QObject::connect(&s, &Settings::selColorChanged, [&] { ++announced; });

    s.setSelColor(entry("Mint"));
    EXPECT_EQ(fake.selectionColor->stored, QString("0.698039 0.949020 0.905882 Other"));
    EXPECT_EQ(s.selColor().id, "Mint");
    s.setSelColor(entry("Mint")); // the same choice is written again
    EXPECT_EQ(fake.selectionColor->writes, 2);
    s.setSelColor(entry("Auto"));
    EXPECT_EQ(fake.selectionColor->stored, std::nullopt);
    EXPECT_EQ(announced, 3);

    // A service that cannot write: the row reads back what is really there.
    fake.selectionColor->writable = false;
    s.setSelColor(entry("Pink"));
    EXPECT_EQ(s.selColor().id, "Auto");
}

TEST(MacThumbnail, KeptInTheScreenshotDomainOnly)
{
    FakePlatform fake;
    Settings s(*fake.defaults, *fake.loginItem);
    s.useSystemPreferences(fake.selectionColor, fake.screenshotDefaults);
    EXPECT_FALSE(s.macThumbnailOff());
    fake.screenshotDefaults->values.insert("show-thumbnail", "no"); // not a boolean
    EXPECT_FALSE(s.macThumbnailOff());
    s.setMacThumbnailOff(true);
    EXPECT_EQ(fake.screenshotDefaults->values.value("show-thumbnail"), QJsonValue(false));
    EXPECT_TRUE(s.macThumbnailOff());
    s.setMacThumbnailOff(true);
    EXPECT_EQ(fake.screenshotDefaults->writes["show-thumbnail"], 2);
}

// The GTK style sheets under a temporary config folder.
struct GtkCss : ::testing::Test {
    QTemporaryDir dir;
    GtkCssSelectionColor css{dir.path()};

    QByteArray read(const QString& rel) const
    {
        QFile f(QDir(dir.path()).filePath(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QString& rel, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(QDir(dir.path()).filePath(rel)).absolutePath());
        QFile f(QDir(dir.path()).filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(GtkCss, BlockIsWrittenAndRemovedKeepingEveryOtherByte)
{
    const QByteArray before = "@define-color accent #ff0000;\r\nentry { padding: 2px; }\n\n";
    const QByteArray after = "/* mine */\nlabel { color: red; }"; // no final newline
    write("gtk-3.0/gtk.css", before + after);

    // A choice is appended; then the user's rules follow it; a new choice replaces it in place.
    ASSERT_TRUE(css.setValue(QString("0.968627 0.831373 1.000000 Purple"), QColor("#f7d4ff")));
    QByteArray now = read("gtk-3.0/gtk.css");
    EXPECT_TRUE(now.startsWith(before + after + "\n")) << now.toStdString();
    EXPECT_TRUE(now.contains("selection { background-color: #f7d4ff;"));
    EXPECT_EQ(css.value(), QString("0.968627 0.831373 1.000000 Purple"));
    EXPECT_TRUE(read("gtk-4.0/gtk.css").contains("#f7d4ff")); // created

    write("gtk-3.0/gtk.css", before + GtkCssSelectionColor::blockFor("x", QColor("#000000")) + after);
    ASSERT_TRUE(css.setValue(QString("0.698039 0.949020 0.905882 Other"), QColor("#b2f2e7")));
    now = read("gtk-3.0/gtk.css");
    EXPECT_TRUE(now.startsWith(before + GtkCssSelectionColor::beginMark));
    EXPECT_TRUE(now.endsWith(QByteArray(GtkCssSelectionColor::endMark) + "\n" + after));
    EXPECT_EQ(css.value(), QString("0.698039 0.949020 0.905882 Other"));

    ASSERT_TRUE(css.setValue(std::nullopt, QColor()));
    EXPECT_EQ(read("gtk-3.0/gtk.css"), before + after);
    EXPECT_EQ(css.value(), std::nullopt);
}

TEST_F(GtkCss, AFileWithABrokenBlockIsLeftAlone)
{
    const QByteArray broken = QByteArray("a {}\n") + GtkCssSelectionColor::beginMark + "\nselection {}\n";
    write("gtk-3.0/gtk.css", broken);
    EXPECT_FALSE(css.setValue(QString("1.000000 0.749020 0.823529 Pink"), QColor("#ffbfd2")));
    EXPECT_EQ(read("gtk-3.0/gtk.css"), broken);
    EXPECT_TRUE(read("gtk-4.0/gtk.css").contains("Pink")); // the other one is still written
    EXPECT_EQ(css.value(), QString("1.000000 0.749020 0.823529 Pink"));
}

TEST_F(GtkCss, AnUnreadableFileIsLeftAlone)
{
    write("gtk-4.0/gtk.css", "b {}\n");
    QFile::setPermissions(QDir(dir.path()).filePath("gtk-4.0/gtk.css"), QFileDevice::Permissions());
    if (QFile(QDir(dir.path()).filePath("gtk-4.0/gtk.css")).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    EXPECT_FALSE(css.setValue(std::nullopt, QColor()));
    QFile::setPermissions(QDir(dir.path()).filePath("gtk-4.0/gtk.css"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(read("gtk-4.0/gtk.css"), "b {}\n");
}

TEST_F(GtkCss, NoFilesNoValueAndRemovingCreatesNothing)
{
    EXPECT_EQ(css.value(), std::nullopt);
    EXPECT_TRUE(css.setValue(std::nullopt, QColor()));
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("gtk-3.0/gtk.css")));
}

} // namespace

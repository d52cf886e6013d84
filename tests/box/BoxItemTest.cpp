// The index format: what the writer emits, byte for byte, and every rule of the strict reader.

#include "box/BoxItem.h"

#include <gtest/gtest.h>

using namespace brixol;

namespace {

const QString upperId = "6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E";

BoxItem item(BoxItem::Kind kind, std::optional<QString> text, std::optional<QString> file, double date, bool pinned,
             std::optional<qint64> w = {}, std::optional<qint64> h = {})
{
    return {QUuid::fromString(upperId), kind, std::move(text), std::move(file), date, pinned, w, h};
}

} // namespace

TEST(BoxIndex, WritesKeysInFixedOrderCompactAndUpperCase)
{
    const QList<BoxItem> items{
        item(BoxItem::Kind::image, std::nullopt, upperId + ".png", 759000000.25, true, 640, 480),
        item(BoxItem::Kind::text, QString::fromUtf8("a\"b\\c\n\td\x01 نص"), std::nullopt, 12, false),
        item(BoxItem::Kind::shot, std::nullopt, upperId + ".heic", 1.5, false),
    };
    const QByteArray expected = "[{\"id\":\"" + upperId.toLatin1() + "\",\"kind\":\"image\",\"file\":\"" +
                                upperId.toLatin1() +
                                ".png\",\"date\":759000000.25,\"pinned\":true,\"w\":640,\"h\":480},"
                                "{\"id\":\"" +
                                upperId.toLatin1() + "\",\"kind\":\"text\",\"text\":\"a\\\"b\\\\c\\n\\td\\u0001 " +
                                QString::fromUtf8("نص").toUtf8() +
                                "\",\"date\":12,\"pinned\":false},"
                                "{\"id\":\"" +
                                upperId.toLatin1() + "\",\"kind\":\"shot\",\"file\":\"" + upperId.toLatin1() +
                                ".heic\",\"date\":1.5,\"pinned\":false}]";
    EXPECT_EQ(BoxIndex::encode(items), expected);
    EXPECT_EQ(BoxIndex::decode(expected), items);
    EXPECT_EQ(BoxIndex::encode({}), "[]");
}

TEST(BoxIndex, RoundTripsFreshItemsExactly)
{
    QList<BoxItem> items;
    for (int i = 0; i < 20; ++i)
        items.push_back({.id = QUuid::createUuid(),
                         .kind = BoxItem::Kind::text,
                         .text = QString("t%1").arg(i),
                         .file = {},
                         .date = 700000000.0 + i / 7.0,
                         .pinned = i % 3 == 0,
                         .w = {},
                         .h = {}});
    EXPECT_EQ(BoxIndex::decode(BoxIndex::encode(items)), items);
}

struct ReadableCase {
    const char* name;
    const char* json;
    std::function<void(const QList<BoxItem>&)> check;
};

TEST(BoxIndex, ReaderAcceptsWhatTheFormatAllows)
{
    const QString id = "6f1c2d3e-4b5a-4c6d-8e7f-901a2b3c4d5e";
    const ReadableCase cases[] = {
        {"lower-case id is the same UUID",
         R"([{"id":"6f1c2d3e-4b5a-4c6d-8e7f-901a2b3c4d5e","kind":"text","text":"x","date":1,"pinned":false}])",
         [&](const QList<BoxItem>& l) { EXPECT_EQ(l.at(0).id, QUuid::fromString(upperId)); }},
        {"null optionals are absent",
         R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"text","text":null,"file":null,"w":null,"h":null,"date":1,"pinned":true}])",
         [](const QList<BoxItem>& l) {
             EXPECT_FALSE(l.at(0).text);
             EXPECT_FALSE(l.at(0).file);
             EXPECT_FALSE(l.at(0).w);
             EXPECT_FALSE(l.at(0).h);
             EXPECT_TRUE(l.at(0).pinned);
         }},
        {"keys in any order, unknown keys ignored",
         R"([{"pinned":false,"h":2,"colour":"red","date":5.5,"w":3,"kind":"shot","id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E"}])",
         [](const QList<BoxItem>& l) {
             EXPECT_EQ(l.at(0).kind, BoxItem::Kind::shot);
             EXPECT_EQ(l.at(0).w, 3);
             EXPECT_EQ(l.at(0).h, 2);
             EXPECT_EQ(l.at(0).date, 5.5);
         }},
        {"image without size",
         R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"image","file":"a.png","date":1,"pinned":false}])",
         [](const QList<BoxItem>& l) {
             EXPECT_EQ(l.at(0).file, QString("a.png"));
             EXPECT_FALSE(l.at(0).w);
         }},
        {"equal texts are both kept, in file order",
         R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"text","text":"same","date":2,"pinned":false},
             {"id":"7F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"text","text":"same","date":1,"pinned":false}])",
         [](const QList<BoxItem>& l) {
             ASSERT_EQ(l.size(), 2);
             EXPECT_EQ(l.at(0).date, 2);
         }},
        {"integral number written with exponent",
         R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"image","w":1e3,"date":1,"pinned":false}])",
         [](const QList<BoxItem>& l) { EXPECT_EQ(l.at(0).w, 1000); }},
        {"empty array", "[]", [](const QList<BoxItem>& l) { EXPECT_TRUE(l.isEmpty()); }},
    };
    for (const ReadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto items = BoxIndex::decode(c.json, &error);
        ASSERT_TRUE(items) << error.toStdString();
        c.check(*items);
    }
}

TEST(BoxIndex, ReaderRejectsTheWholeFileForOneBadRecord)
{
    const QByteArray good =
        R"({"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"text","text":"ok","date":1,"pinned":false})";
    const std::pair<const char*, QByteArray> cases[] = {
        {"not JSON", "[{"},
        {"top level is an object", "{}"},
        {"record is not an object", "[" + good + ",1]"},
        {"unknown kind first, good records after",
         R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"video","date":1,"pinned":false},)" + good + "]"},
        {"missing id", R"([{"kind":"text","date":1,"pinned":false}])"},
        {"missing kind", R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","date":1,"pinned":false}])"},
        {"missing date", R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"text","pinned":false}])"},
        {"missing pinned", R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"text","date":1}])"},
        {"id not a UUID", R"([{"id":"hello","kind":"text","date":1,"pinned":false}])"},
        {"id in braces", R"([{"id":"{6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E}","kind":"text","date":1,"pinned":false}])"},
        {"id a number", R"([{"id":5,"kind":"text","date":1,"pinned":false}])"},
        {"kind in capitals",
         R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"Text","date":1,"pinned":false}])"},
        {"date a string",
         R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"text","date":"now","pinned":false}])"},
        {"date null", R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"text","date":null,"pinned":false}])"},
        {"pinned a number", R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"text","date":1,"pinned":1}])"},
        {"text a number",
         R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"text","text":5,"date":1,"pinned":false}])"},
        {"file a boolean",
         R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"image","file":true,"date":1,"pinned":false}])"},
        {"w with a fraction",
         R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"image","w":1.5,"date":1,"pinned":false}])"},
        {"h a string",
         R"([{"id":"6F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E","kind":"image","h":"3","date":1,"pinned":false}])"},
    };
    for (const auto& [name, json] : cases) {
        SCOPED_TRACE(name);
        QString error;
        EXPECT_FALSE(BoxIndex::decode(json, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(BoxItem, StoreFileNamesAreOnlyTheFormTheStoreMakes)
{
    const std::pair<QString, bool> cases[] = {
        {upperId + ".png", true},
        {upperId + ".jpeg", true},
        {upperId + ".heic", true},
        {upperId.toLower() + ".png", false},
        {upperId + ".PNG", false},
        {upperId + ".pdf", false},
        {upperId + ".png/../../x", false},
        {"../" + upperId + ".png", false},
        {"/etc/" + upperId + ".png", false},
        {"../x.png", false},
        {"/tmp/x.png", false},
        {upperId, false},
        {"", false},
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(BoxItem::isStoreFileName(name), ok) << name.toStdString();
}

TEST(BoxItem, KindRawValues)
{
    for (auto kind : {BoxItem::Kind::text, BoxItem::Kind::image, BoxItem::Kind::shot})
        EXPECT_EQ(BoxItem::kindFromRaw(BoxItem::rawValue(kind)), kind);
    EXPECT_FALSE(BoxItem::kindFromRaw(u"video"));
    EXPECT_FALSE(BoxItem::kindFromRaw(u""));
}

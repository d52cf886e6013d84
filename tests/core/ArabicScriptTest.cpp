// The Arabic-script test that sets the direction of the reader and the stage card, and the mark
// that leads every displayed copy.

#include "core/ArabicScript.h"

#include <gtest/gtest.h>

using namespace brixol;

TEST(ArabicScript, DecidesByAnyScalarOfTheBasicBlock)
{
    struct Case {
        const char* name;
        QString text;
        bool arabic;
    };
    const Case cases[] = {
        {"Latin only", "Hello, world", false},
        {"Latin first, one Arabic word", "Hello مرحبا", true},
        {"Arabic only", "مرحبا بالعالم", true},
        {"edges of the block", QString(QChar(0x0600)) + QChar(0x06FF), true},
        {"just outside the block", QString(QChar(0x05FF)) + QChar(0x0700), false},
        // Presentation forms lie outside the basic block; they do not count.
        {"presentation forms only", QString(QChar(0xFEE3)) + QChar(0xFEAE) + QChar(0xFEA3), false},
        {"presentation forms with one basic letter", QString(QChar(0xFEE3)) + QChar(0x0628), true},
        {"empty", "", false},
        {"digits and spaces", "123 456", false},
        {"harakat alone", QString(QChar(0x064E)) + QChar(0x0651), true},
        {"emoji (surrogates) then Arabic", QString::fromUtf8("😀 سلام"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isArabicScript(c.text), c.arabic) << c.name;
}

TEST(ArabicScript, DisplayedCopyStartsWithTheMarkOfItsDirection)
{
    EXPECT_EQ(withDirectionMark("Hello مرحبا"), QString(QChar(0x200F)) + "Hello مرحبا");
    EXPECT_EQ(withDirectionMark("Hello"), QString(QChar(0x200E)) + "Hello");
    EXPECT_EQ(withDirectionMark(""), QString(QChar(0x200E)));
}

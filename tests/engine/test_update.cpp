/*
 * Checks how the text of a version page becomes an update offer. The cases cover the number before
 * the slash, shown divided by ten, and the flag set when both numbers are equal. They also cover
 * the forms that give no offer, the change list rewritten with CRLF line ends and no blank lines,
 * and the sha256 line.
 */
#include <gtest/gtest.h>

#include "engine/update/versionpage.h"

TEST(VersionPage, OffersAndRefusals) {
    const std::string changes = "First fix\r\n\r\nSecond fix\n\n";
    struct Case { const char* page; bool offered; bool required; const char* shown; };
    // 25/20 is offered as 2.5 and not required, while 25/25 is required. Decimals, a missing
    // slash, an empty page, letters, and 24 or 9 before the slash give no offer.
    for (const Case& c : {Case{"25/20\r\n", true, false, "2.5"}, Case{"25/25", true, true, "2.5"},
                          Case{"100/0", true, false, "10.0"}, Case{"24/0", false, false, ""},
                          Case{"9/0", false, false, ""}, Case{"2.5/2", false, false, ""},
                          Case{"25", false, false, ""}, Case{"", false, false, ""}, Case{"a/b", false, false, ""}}) {
        auto offer = ComposeUpdateOffer(c.page, changes);
        ASSERT_EQ(offer.has_value(), c.offered) << c.page;
        if (!offer) continue;
        EXPECT_EQ(offer->Required, c.required) << c.page;
        EXPECT_NE(offer->Message.find(c.shown), std::string::npos) << offer->Message;
        EXPECT_NE(offer->Message.find("What's new:\r\nFirst fix\r\nSecond fix\r\n"), std::string::npos)
            << offer->Message;
    }
}

TEST(VersionPage, ChecksumLine) {
    const std::string hex(64, 'A');
    auto page = ParseVersionPage("25/20\nsha256 " + hex + "\n");
    ASSERT_TRUE(page);
    // Upper-case hex digits are kept in lower case.
    EXPECT_EQ(page->Sha256, std::string(64, 'a'));
    // Fewer than 64 digits, a non-hex digit, another hash name or an empty line each leave Sha256
    // empty, though the page still parses.
    for (const std::string& bad : std::initializer_list<std::string>{"sha256 abc", "md5 " + hex, "sha256 " + std::string(63, 'a') + "g", ""})
        EXPECT_EQ(ParseVersionPage("25/20\n" + bad)->Sha256, "") << bad;
}

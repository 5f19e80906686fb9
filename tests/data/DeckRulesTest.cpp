// The format's rules as the data store ships them, and the verdict on decks with each
// kind of fault.
#include "DataTestSupport.h"

#include "data/CardText.h"
#include "data/DeckRules.h"

namespace {

std::string W(const char* utf8)
{
    return Utf8ToWin1251(utf8);
}

TDeckItem Item(int count, const char* name, const char* set, bool side = false)
{
    return TDeckItem{count, name, set, "", 0, side};
}

TFormatRules Rules()
{
    return ReadFormatRules(TOMELARK_SOURCE_DIR "/assets/formats/premodern.json");
}

} // namespace

TEST(DeckRules, TheShippedRulesAreTheFormats)
{
    const TFormatRules rules = Rules();
    EXPECT_EQ(rules.Format, "Premodern");
    EXPECT_EQ(rules.MainDeckMin, 60);
    EXPECT_EQ(rules.SideboardMax, 15);
    EXPECT_EQ(rules.CopiesMax, 4);
    EXPECT_EQ(rules.Banned.size(), 33u);
    EXPECT_TRUE(rules.Banned.count("Necropotence"));
    EXPECT_TRUE(rules.Banned.count("Yawgmoth's Will"));
    EXPECT_TRUE(rules.BasicLands.count("Snow-Covered Island"));
    EXPECT_EQ(rules.BannedTaken, "2026-04-16");
    EXPECT_THROW(ReadFormatRules("/nonexistent/premodern.json"), Exception);
}

TEST(DeckRules, EachFaultInOneLine)
{
    const TFormatRules rules = Rules();
    TDeckContent legal;
    legal.Items = {Item(4, "Llanowar Elves", "7E"), Item(36, "Forest", "7E"), Item(20, "Forest", "ON"),
                   Item(4, "Llanowar Elves", "IN", true), Item(4, "Naturalize", "ON", true),
                   Item(7, "Plains", "7E", true)};
    // 60 main-deck cards and 15 in the sideboard, but the copies of a card count across
    // both (and across its printings): eight Elves. Basic lands have no limit.
    EXPECT_EQ(DeckRuleFaults(legal, rules), (std::vector<std::string>{W("Больше 4 копий: Llanowar Elves (8)")}));
    legal.Items[3].Count = 0;
    EXPECT_TRUE(DeckRuleFaults(legal, rules).empty());

    TDeckContent bad;
    bad.Items = {Item(2, "Necropotence", "IA"), Item(5, "Shock", "7E"), Item(50, "Swamp", "7E"),
                 Item(16, "Duress", "7E", true), Item(1, "Lightning Bolt", "M10")};
    EXPECT_EQ(DeckRuleFaults(bad, rules),
              (std::vector<std::string>{W("Меньше 60 карт в колоде: 58"), W("Больше 15 карт в сайдборде: 16"),
                                        W("Запрещенная карта: Necropotence"), W("Больше 4 копий: Shock (5)"),
                                        W("Больше 4 копий: Duress (16)"),
                                        W("Карта не из выпусков формата: Lightning Bolt [M10]")}));
}

// Deck files of other programs: one small file per format read to its entries, name
// and note; the text encodings; typographic punctuation in card names; every written
// format read back to the same entries.
#include "DeckTestSupport.h"
#include "data/DeckFile.h"
#include "data/DeckFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <map>
#include <set>

using namespace decktest;

namespace {

std::vector<BaseCard> Cards()
{
    return {Card("Llanowar Elves", "7E", "", "Лановарские Эльфы"),
            Card("Forest", "7E", "A", "Лес"),
            Card("Forest", "7E", "B", "Лес"),
            Card("Forest", "7E", "C", "Лес"),
            Card("Forest", "ON", "A", "Лес"),
            Card("Shock", "7E", "", "Шок"),
            Card("Shock", "ON", "", "Шок"),
            Card("Naturalize", "ON", ""),
            Card("Psychatog", "OD", ""),
            Card("Urza's Rage", "IN", "", "Ярость Урзы"),
            Card("Fire/Ice", "AP", "", "Огонь/Лед")};
}

class DeckFormatsTest : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        Open(Cards());
    }
    void LoadBytes(const char* fileName, const std::string& bytes)
    {
        WriteFileBytes(Path(fileName), bytes);
        D->LoadDeck(PathS(fileName));
    }
    // The deck as "count set name (version)" lines.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        for (const Entry& e : Entries())
            out.push_back((e.Side ? "SB " : "") + std::to_string(e.Count) + " " + e.Set + " " + e.Name + (e.Version.empty() ? "" : " " + e.Version));
        return out;
    }
    using L = std::vector<std::string>;
    static std::string Repeat(const std::string& s, int times)
    {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += s;
        return out;
    }
};

} // namespace

TEST_F(DeckFormatsTest, EveryFormatReadsToItsEntries)
{
    const struct {
        const char* File;
        const char* Content;
        L Expected;
        const char* Name;
        const char* Note;
    } cases[] = {
        {"arena.txt",
         "About\nName Arena Deck\n\nDeck\n4 Llanowar Elves (7ED) 253\n2 Fire // Ice (APC) 128\n\nSideboard\n"
         "2 Naturalize (ONS) 275 *F*\n",
         {"4 7E Llanowar Elves", "2 AP Fire/Ice", "SB 2 ON Naturalize"}, "Arena Deck", ""},
        // MTGO: the sideboard after one empty line.
        {"mtgo.txt", "4 Llanowar Elves\n3 Shock\n\n2 Naturalize\n",
         {"4 7E Llanowar Elves", "3 ON Shock", "SB 2 ON Naturalize"}, "", ""},
        // A foil star after a name; "Sideboard:" of this program's own files.
        {"deck.mdc", "Name: Mine\n  4 [7E] Llanowar Elves*\n  3 [ON] Wild Shock *\nSideboard:\n  2 [ON] Shock\n",
         {"4 7E Llanowar Elves", "SB 2 ON Shock"}, "Mine", "Не найдена: 3 [ON] Wild Shock"},
        {"counts.txt", "4x Llanowar Elves\nx2 Shock\n1 x Psychatog\nSB: 1 Naturalize\nCreatures (4)\nUrza's Rage\n",
         {"4 7E Llanowar Elves", "2 ON Shock", "1 OD Psychatog", "1 IN Urza's Rage", "SB 1 ON Naturalize"}, "", ""},
        {"xmage.dck", "NAME:XMage Deck\n4 [7ED:253] Llanowar Elves\nSB: 2 [ONS:275] Naturalize\nLAYOUT MAIN:(1,1)\n",
         {"4 7E Llanowar Elves", "SB 2 ON Naturalize"}, "XMage Deck", ""},
        // Forge: every section but the card sections holds keys, blanks and all.
        {"forge.dck", "[metadata]\nName=Forge Deck\nDescription=Green\nDeck Type=constructed\n[quest]\n"
                      "Card Reward=duplicate card\nCredit Reward=100\n[Main]\n4 Llanowar Elves|7ED\n2 Forest|7ED|2\n"
                      "[Sideboard]\n1 Shock|ONS\n",
         {"4 7E Llanowar Elves", "2 7E Forest B", "SB 1 ON Shock"}, "Forge Deck", "Green"},
        {"mws.mwDeck", "// Deck file for Magic Workstation\n// NAME : MWS Deck\n// COMMENT : fast\n"
                       "        4 [7E] Llanowar Elves\nSB:  2 [ON] Naturalize\n",
         {"4 7E Llanowar Elves", "SB 2 ON Naturalize"}, "MWS Deck", "fast"},
        {"deck.cod",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cockatrice_deck version=\"1\">\n<deckname>Cock</deckname>\n"
         "<comments>one\ntwo</comments>\n<zone name=\"main\"><card number=\"4\" name=\"Llanowar Elves\"/>"
         "<card number=\"2\" name=\"Fire // Ice\"/></zone>\n<zone name=\"side\"><card number=\"1\" name=\"Shock\" "
         "setShortName=\"ONS\"/></zone>\n</cockatrice_deck>\n",
         {"4 7E Llanowar Elves", "2 AP Fire/Ice", "SB 1 ON Shock"}, "Cock", "one\rtwo"},
        {"deck.dek",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Deck xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
         "<NetDeckID>0</NetDeckID>\n<Cards CatID=\"1\" Quantity=\"4\" Sideboard=\"false\" Name=\"Llanowar Elves\" />\n"
         "<Cards CatID=\"2\" Quantity=\"2\" Sideboard=\"true\" Name=\"Naturalize\" />\n</Deck>\n",
         {"4 7E Llanowar Elves", "SB 2 ON Naturalize"}, "", ""},
        {"deckbox.csv",
         "Count,Tradelist Count,Name,Edition,Card Number\n4,0,Llanowar Elves,Seventh Edition,253\n"
         "2,0,\"Fire // Ice\",Apocalypse,128\n1,0,\"Shock, the card\",Onslaught,\n",
         {"4 7E Llanowar Elves", "2 AP Fire/Ice"}, "", "Не найдена: 1 [ON] Shock, the card"},
        {"moxfield.csv", "\"Count\";\"Name\";\"Edition\"\n\"3\";\"Shock\";\"ons\"\n",
         {"3 ON Shock"}, "", ""},
        {"archidekt.csv", "Quantity,Name,Edition,Categories\n4,Llanowar Elves,7ED,Mainboard\n2,Shock,ONS,Sideboard\n"
                          "1,Psychatog,ODY,Maybeboard\n",
         {"4 7E Llanowar Elves", "SB 2 ON Shock"}, "", ""},
        // Russian names, a variant without a set, a name in other letter case.
        {"russian.txt", "4 Лановарские Эльфы\n2 Forest (3)\n1 urza's  rage\n",
         {"4 7E Llanowar Elves", "2 7E Forest C", "1 IN Urza's Rage"}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        NotFound.clear();
        LoadBytes(c.File, Utf8ToWin1251(c.Content));
        EXPECT_EQ(Lines(), c.Expected);
        EXPECT_EQ(D->DeckName, W(c.Name));
        EXPECT_EQ(D->DeckNote, W(c.Note));
        EXPECT_EQ(D->DeckFileName, PathS(c.File));
    }
    // The one CSV line whose card is unknown was reported, not dropped in silence.
    LoadBytes("deckbox.csv", Utf8ToWin1251(cases[9].Content));
    EXPECT_EQ(NotFound, (std::vector<std::string>{W("Не найдена карта|[ON] Shock, the card")}));
}

TEST_F(DeckFormatsTest, EncodingsAndPunctuation)
{
    const std::string utf8 = "4 Лановарские Эльфы\n1 Urza\u2019s Rage\n2 Fire \u2014 Ice\n1 Shock\u00a0\n";
    auto utf16 = [](const std::u16string& text, bool bigEndian) {
        std::string b = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t c : text) {
            const char hi = char(c >> 8), lo = char(c & 0xFF);
            b += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
        }
        return b;
    };
    const std::u16string wide = u"4 Лановарские Эльфы\n1 Urza\u2019s Rage\n1 Shock\n";
    const struct {
        const char* What;
        std::string Bytes;
    } cases[] = {
        {"Windows-1251", W("4 Лановарские Эльфы\n1 Urza") + "\x92" + "s Rage\n1 Shock\n"},
        {"UTF-8", utf8},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8},
        {"UTF-16 LE", utf16(wide, false)},
        {"UTF-16 BE", utf16(wide, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        NotFound.clear();
        LoadBytes("enc.txt", c.Bytes);
        const L lines = Lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "4 7E Llanowar Elves");
        EXPECT_EQ(lines[1], "1 IN Urza's Rage"); // the typographic apostrophe
        EXPECT_EQ(lines.back(), "1 ON Shock");   // a no-break space
    }
    EXPECT_EQ(PlainCardName("Urza\x92s Rage"), "Urza's Rage");
    EXPECT_EQ(PlainCardName("Fire // Ice"), "Fire/Ice");
    EXPECT_EQ(DeckBytesTo1251("Caf\xC3\xA9 \xE2\x88\x92" "1 \xC3\x86ther"), W("Cafe -1 Aether")); // nearest forms
}

TEST_F(DeckFormatsTest, EveryWrittenFormatReadsBackToTheSameEntries)
{
    auto make = [this] {
        D->NewDeck();
        AddEntry("Llanowar Elves", "7E", "", 4);
        AddEntry("Forest", "7E", "B", 12);
        AddEntry("Forest", "ON", "A", 8);
        AddEntry("Shock", "ON", "", 3);
        AddEntry("Fire/Ice", "AP", "", 2);
        // The sideboard: a card of the main deck too, with its own count.
        AddEntry("Shock", "ON", "", 2, true);
        AddEntry("Naturalize", "ON", "", 1, true);
        D->DeckName = W("Зеленая");
        D->DeckNote = W("Быстрая\rколода");
    };
    make();
    const L before = Lines();
    ASSERT_EQ(before.back(), "SB 1 ON Naturalize");
    for (const TDeckFormatInfo& format : DeckFormatTable()) {
        if (!format.Writable)
            continue;
        make();
        const std::string file = std::string("out.") + std::string(format.Extensions).substr(0, std::string(format.Extensions).find(' '));
        SCOPED_TRACE(file);
        D->SaveDeck(PathS(file.c_str()));
        EXPECT_EQ(D->DeckFileName, PathS(file.c_str()));
        EXPECT_EQ(D->DeckFileFormat, format.Format);
        D->NewDeck();
        D->LoadDeck(PathS(file.c_str()));
        L expected = before;
        // Arena's and MTGO's lists have no place for an art variant (their collector
        // numbers are not in the card base): a variant reads back as the first.
        if (format.Format == TDeckFormat::Text)
            expected[1] = "12 7E Forest A";
        EXPECT_EQ(Lines(), expected);
        EXPECT_TRUE(NotFound.empty());
        // Every format keeps the name and the notes somewhere.
        EXPECT_EQ(D->DeckName, W("Зеленая"));
        if (format.Format != TDeckFormat::Text) // (there: comment lines, which a list's reader skips)
            EXPECT_NE(D->DeckNote.find(W("колода")), std::string::npos);
        const std::string written = ReadFileBytes(Path(file.c_str()));
        if (format.Format == TDeckFormat::Mdc || format.Format == TDeckFormat::Mws)
            EXPECT_NE(written.find(W("колода")), std::string::npos);
        else
            EXPECT_NE(written.find("\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB4\xD0\xB0"), std::string::npos)
                << "the notes in UTF-8";
        if (format.Format != TDeckFormat::Mdc && format.Format != TDeckFormat::Mws) {
            // Other programs' formats: the publisher's set codes, "Fire // Ice".
            EXPECT_NE(written.find("Fire // Ice"), std::string::npos);
            EXPECT_NE(written.find("ONS"), std::string::npos);
        }
        // What each program needs: no art letter behind an Arena set, no made-up
        // Magic Online catalogue number.
        EXPECT_EQ(written.find("(7ED) B"), std::string::npos);
        EXPECT_EQ(written.find("CatID"), std::string::npos);
    }
    // A .mdc file without a sideboard is the program's own form, byte for byte.
    D->NewDeck();
    AddEntry("Llanowar Elves", "7E", "", 4);
    AddEntry("Forest", "7E", "B", 20);
    D->DeckName = W("Зеленая");
    D->DeckNote = W("Быстрая\rколода");
    D->SaveDeck(PathS("again.mdc"));
    EXPECT_EQ(ReadFileBytes(Path("again.mdc")),
              W("Name: Зеленая\r\nNote: Быстрая\r\nNote: колода\r\n  4 [7E] Llanowar Elves\r\n 20 [7E] Forest (B)\r\n"));
    // With a sideboard, it comes last, after its heading.
    AddEntry("Shock", "ON", "", 2, true);
    D->SaveDeck(PathS("again.mdc"));
    EXPECT_EQ(ReadFileBytes(Path("again.mdc")),
              W("Name: Зеленая\r\nNote: Быстрая\r\nNote: колода\r\n  4 [7E] Llanowar Elves\r\n 20 [7E] Forest (B)\r\n"
                "Sideboard:\r\n  2 [ON] Shock\r\n"));
}

TEST_F(DeckFormatsTest, BrokenXmlLeavesTheOpenDeck)
{
    LoadBytes("good.txt", "2 Shock\n");
    for (const char* bad : {"<?xml version=\"1.0\"?><cockatrice_deck><zone name=\"main\"><card number=\"4\"",
                            "<html><body>not a deck</body></html>"}) {
        WriteFileBytes(Path("bad.cod"), bad);
        EXPECT_THROW(D->LoadDeck(PathS("bad.cod")), EDeckFormatError) << bad;
        EXPECT_EQ(Lines(), (L{"2 ON Shock"}));
        EXPECT_EQ(D->DeckFileName, PathS("good.txt"));
    }
}

// Files and lines beyond any deck are refused with a message naming the file and the
// line, and leave the open deck; lines of thousands of markers are read in one pass
// (the card part of such a line is what remains).
TEST_F(DeckFormatsTest, BoundsOfFilesAndLines)
{
    LoadBytes("good.txt", "2 Shock\n");
    const std::string longLine = "4 Shock " + std::string(kMaxDeckLineLength, 'x') + "\n";
    const struct {
        const char* what;
        std::string bytes;
        const char* message; // UTF-8; empty: the file reads
        L lines;
    } cases[] = {
        {"a line over 1 MiB", "1 Shock\n" + longLine, "Строка 2: строка длиннее 1 МБ", {}},
        {"a count over the line limit", "2000000000 [7E] Llanowar Elves\r\n",
         "Строка 1: число копий должно быть от 1 до 9999", {}},
        // Every format reads a count the same way: no wrapping, no zero, no sign.
        {"a zero count", "2 Shock\n0 Naturalize\n", "Строка 2: число копий должно быть от 1 до 9999", {}},
        {"a negative count", "-1 Shock\n", "Строка 1: число копий", {}},
        {"a .dek count below 32 bits",
         "<Deck><Cards Quantity=\"-2147483649\" Sideboard=\"false\" Name=\"Shock\"/></Deck>",
         "Строка 1: число копий должно быть от 1 до 9999", {}},
        {"a .dek count of 20 digits",
         "<Deck>\n<Cards Quantity=\"99999999999999999999\" Sideboard=\"false\" Name=\"Shock\"/></Deck>",
         "Строка 2: число копий", {}},
        {"a .cod count below 32 bits",
         "<cockatrice_deck><zone name=\"main\"><card number=\"-4294957297\" name=\"Shock\"/></zone></cockatrice_deck>",
         "число копий", {}},
        {"a CSV count that is no number", "Count,Name\n4,Shock\nfour,Naturalize\n", "Строка 3: число копий", {}},
        {"more card lines than any deck", Repeat("1 Shock\n", int(kMaxDeckCardLines) + 1),
         "строк карт: это не колода", {}},
        {"320,000 brackets", "4 " + std::string(320000, '[') + "Shock\n", "", {}},
        {"50,000 foil markers", "3 Shock" + Repeat(" *F*", 50000) + "\n", "", {"3 ON Shock"}},
        {"50,000 parenthesised groups", "1 Naturalize" + Repeat(" (x)", 50000) + "\n", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(Path("hostile.txt"), c.bytes);
        if (*c.message) {
            try {
                D->LoadDeck(PathS("hostile.txt"));
                ADD_FAILURE() << "read";
            } catch (const Exception& e) {
                const std::string m = Win1251ToUtf8(e.what());
                EXPECT_NE(m.find(c.message), std::string::npos) << m;
                EXPECT_NE(m.find(PathS("hostile.txt")), std::string::npos) << m;
            }
            EXPECT_EQ(Lines(), (L{"2 ON Shock"}));
        } else {
            // Read, whatever the card lookup makes of what is left of the line; a
            // line that names no card of the base leaves the open deck.
            try {
                D->LoadDeck(PathS("hostile.txt"));
                if (!c.lines.empty())
                    EXPECT_EQ(Lines(), c.lines);
            } catch (const Exception& e) {
                EXPECT_TRUE(c.lines.empty()) << e.what();
                EXPECT_NE(Win1251ToUtf8(e.what()).find("нет ни одной карты"), std::string::npos);
                EXPECT_EQ(Lines(), (L{"2 ON Shock"}));
            }
            LoadBytes("good.txt", "2 Shock\n");
        }
    }
    // More than 64 MiB is no deck, whatever it holds; the reader says so before it
    // looks at a line.
    std::string huge(size_t(kMaxDeckFileSize) + 1, '\n');
    try {
        (void)ReadDeckContent(huge, "huge.txt");
        ADD_FAILURE() << "read";
    } catch (const EDeckFormatError& e) {
        EXPECT_NE(Win1251ToUtf8(e.what()).find("64 МБ"), std::string::npos) << e.what();
    }
}

// The desktop's MIME types are the format table's: each registered format with its
// type, parent, comments and globs, and nothing else.
TEST(DeckFormatTable, TheMimeFileIsTheTables)
{
    QFile file(QStringLiteral(TOMELARK_SOURCE_DIR "/assets/desktop/tomelark-mime.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    struct TType {
        std::string Parent, Comment, CommentRu;
        std::set<std::string> Globs;
    };
    std::map<std::string, TType> types;
    std::string current;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("mime-type")) {
            current = a.value("type").toString().toStdString();
            types[current];
        } else if (xml.name() == QLatin1String("sub-class-of")) {
            types[current].Parent = a.value("type").toString().toStdString();
        } else if (xml.name() == QLatin1String("glob")) {
            types[current].Globs.insert(a.value("pattern").toString().toStdString());
        } else if (xml.name() == QLatin1String("comment")) {
            const bool ru = a.value("xml:lang") == QLatin1String("ru");
            (ru ? types[current].CommentRu : types[current].Comment) = xml.readElementText().toStdString();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    size_t registered = 0;
    for (const TDeckFormatInfo& f : DeckFormatTable()) {
        if (!*f.MimeType)
            continue;
        ++registered;
        SCOPED_TRACE(f.MimeType);
        ASSERT_TRUE(types.count(f.MimeType));
        const TType& t = types[f.MimeType];
        EXPECT_EQ(t.Parent, f.MimeParent);
        EXPECT_EQ(t.Comment, f.TitleEn);
        EXPECT_EQ(t.CommentRu, f.TitleRu);
        std::set<std::string> globs;
        std::string g = f.MimeGlobs;
        for (size_t at = 0; at <= g.size();) {
            const size_t end = std::min(g.find(' ', at), g.size());
            globs.insert("*." + g.substr(at, end - at));
            at = end + 1;
        }
        EXPECT_EQ(t.Globs, globs);
    }
    EXPECT_EQ(types.size(), registered);
    // And the dialogs' filters name every format read and every format written.
    EXPECT_NE(DeckOpenFilter().find("*.mwDeck"), std::string::npos);
    EXPECT_NE(DeckOpenFilter().find("*.csv"), std::string::npos);
    EXPECT_EQ(DeckSaveFilter().find("*.csv"), std::string::npos);
    EXPECT_EQ(DeckFormatOfFileName("a.DCK"), TDeckFormat::Forge);
    EXPECT_EQ(DeckFormatOfFileName("a.csv"), TDeckFormat::Mdc);
}

// UTF-16 without a byte order mark, as some Windows editors save a list, is told by its
// zero bytes; a file that yields no card is never an empty deck.
TEST_F(DeckFormatsTest, Utf16WithoutAByteOrderMark)
{
    auto utf16 = [](const std::u16string& text, bool bigEndian) {
        std::string b;
        for (char16_t c : text) {
            const char hi = char(c >> 8), lo = char(c & 0xFF);
            b += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
        }
        return b;
    };
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "BE" : "LE");
        LoadBytes("wide.txt", utf16(u"4 Llanowar Elves\r\n2 Лановарские Эльфы\r\nSideboard\r\n1 Shock\r\n", bigEndian));
        EXPECT_EQ(Lines(), (L{"6 7E Llanowar Elves", "SB 1 ON Shock"}));
    }
    LoadBytes("good.txt", "2 Shock\n");
    WriteFileBytes(Path("junk.txt"), utf16(u"/\r\n", false) + std::string("\0\0", 2));
    EXPECT_THROW(D->LoadDeck(PathS("junk.txt")), Exception);
    EXPECT_EQ(Lines(), (L{"2 ON Shock"}));
}

// The deck fuzzer starts from a real file of every format: each seed (its first byte
// the fuzzer's choice of file name, as in FuzzDeck.cpp) reads as the format of its
// extension, with cards, and every format has one.
TEST(DeckFormatTable, TheFuzzersSeedsReachEveryReader)
{
    const QDir seeds(QStringLiteral(TOMELARK_SOURCE_DIR "/tests/fuzz/corpus/fuzz_deck"));
    std::set<TDeckFormat> reached;
    for (const QString& name : seeds.entryList(QDir::Files)) {
        if (name.startsWith(QLatin1String("regress-")))
            continue;
        SCOPED_TRACE(name.toStdString());
        QFile f(seeds.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ASSERT_FALSE(bytes.isEmpty());
        static const char* const names[] = {"deck.mdc", "deck.txt", "deck.cod", "deck.dek",
                                            "deck.dck", "deck.mwDeck", "deck.csv", "deck"};
        const char* fuzzName = names[uint8_t(bytes[0]) % 8];
        EXPECT_EQ(QFileInfo(QString::fromLatin1(fuzzName)).suffix(), QFileInfo(name).suffix()) << "its first byte";
        const TDeckContent deck = ReadDeckContent(std::string_view(bytes.constData() + 1, size_t(bytes.size() - 1)),
                                                  fuzzName);
        EXPECT_FALSE(deck.Items.empty());
        const TDeckFormatInfo* byName = DeckFormatOfExtension(name.toStdString());
        if (byName && deck.Format == byName->Format)
            reached.insert(deck.Format);
    }
    for (const TDeckFormatInfo& f : DeckFormatTable())
        EXPECT_TRUE(reached.count(f.Format)) << "no seed of " << f.Id;
}

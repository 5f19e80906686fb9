// Deck files as text lists: this program's .mdc, the lists of Arena, MTGO, Moxfield,
// Apprentice and XMage, Forge's .dck and Magic Workstation's .mwDeck; reading any of
// them, writing each.
#include "data/CardText.h"
#include "data/DeckFile.h"
#include "data/DeckFormatsInternal.h"

#include <QStringList>

#include <algorithm>

using namespace deckformats;

namespace {

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// The words a section heading of a list may consist of ("Sideboard", "Creatures (24)").
bool IsSectionHeading(const std::string& trimmed)
{
    static const char* const words[] = {
        "deck", "main", "mainboard", "main deck", "maindeck", "sideboard", "side", "commander", "commanders",
        "companion", "maybeboard", "considering", "about", "creature", "creatures", "spell", "spells", "instant",
        "instants", "sorcery", "sorceries", "artifact", "artifacts", "enchantment", "enchantments", "land", "lands",
        "planeswalker", "planeswalkers", "other", "others", "token", "tokens", "nonlands", "non-creatures"};
    std::string t = Lower(trimmed);
    if (!t.empty() && t.back() == ':')
        t.pop_back();
    // A count in parentheses behind it: "Creatures (24)".
    const size_t open = t.rfind(" (");
    if (open != std::string::npos && t.back() == ')' && IsDigits(std::string_view(t).substr(open + 2, t.size() - open - 3)))
        t = TrimDeckText(t.substr(0, open));
    for (const char* w : words)
        if (t == w)
            return true;
    return false;
}

// A heading's section name: lower case, without brackets, a trailing colon or a count.
std::string SectionName(const std::string& heading)
{
    std::string t = Lower(TrimDeckText(heading));
    if (t.size() > 1 && t.front() == '[' && t.back() == ']')
        t = t.substr(1, t.size() - 2);
    if (!t.empty() && t.back() == ':')
        t.pop_back();
    const size_t open = t.rfind(" (");
    if (open != std::string::npos && !t.empty() && t.back() == ')')
        t = t.substr(0, open);
    return TrimDeckText(t);
}

bool IsSideSection(const std::string& section)
{
    return section == "sideboard" || section == "side" || section == "sb" || section == "companion";
}

// Forge's sections of cards; every other bracketed section ("[metadata]", "[quest]")
// holds keys, whatever they hold.
bool IsCardSection(const std::string& section)
{
    return section == "main" || section == "sideboard" || section == "commander" || section == "deck"
           || section == "mainboard" || section == "side";
}

// Removes markers of other programs behind a card: "*F*", "*E*", "*CMDR*", and the
// lone foil star at the end of a name ("Wild Mongrel*").
std::string WithoutStarMarkers(const std::string& line)
{
    std::string out;
    out.reserve(line.size());
    size_t at = 0;
    while (at < line.size()) {
        const size_t star = line.find('*', at);
        if (star == std::string::npos) {
            out.append(line, at, std::string::npos);
            break;
        }
        out.append(line, at, star - at);
        const size_t end = line.find('*', star + 1);
        bool word = end != std::string::npos && end - star <= 8 && end > star + 1;
        for (size_t i = star + 1; word && i < end; ++i)
            word = (line[i] >= 'A' && line[i] <= 'Z') || (line[i] >= 'a' && line[i] <= 'z');
        if (word) {
            at = end + 1;
        } else {
            out += '*';
            at = star + 1;
        }
    }
    out = TrimDeckText(out);
    while (!out.empty() && out.back() == '*')
        out = TrimDeckText(std::string_view(out).substr(0, out.size() - 1));
    return out;
}

bool LooksLikeSetCode(std::string_view s)
{
    if (s.size() < 2 || s.size() > 6)
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

} // namespace

TDeckLine ParseDeckLine(std::string_view raw, int lineNumber)
{
    TDeckLine result;
    std::string line = TrimDeckText(raw);
    if (line.empty() || line.starts_with("//") || line[0] == '#')
        return result;
    if (StartsWithText1251(line, "Name:") || StartsWithText1251(line, "Note:")) {
        result.Kind = StartsWithText1251(line, "Name:") ? TDeckLine::dlName : TDeckLine::dlNote;
        result.Text = TrimDeckText(std::string_view(line).substr(5));
        return result;
    }
    if (IsSectionHeading(line) || (line.front() == '[' && line.back() == ']' && line.find(' ') == std::string::npos
                                   && line.find(':') == std::string::npos && line.size() > 4)) {
        result.Kind = TDeckLine::dlSection;
        result.Text = SectionName(line);
        return result;
    }
    if (StartsWithText1251(line, "LAYOUT ") || (line.find('=') != std::string::npos && line.find(' ') > line.find('=')))
        return result; // XMage layout lines, Forge "key=value" metadata

    // Sideboard lines of several programs: "SB: 2 Naturalize".
    if (StartsWithText1251(line, "SB:")) {
        line = TrimDeckText(std::string_view(line).substr(3));
        result.Side = true;
    }

    result.Kind = TDeckLine::dlCard;
    // The count: "4", "4x", "4 x", "x4"; a line without one is one copy. A sign is
    // read as part of the count, so that "-1 Name" is refused, not taken as a name.
    size_t i = 0;
    if (i < line.size() && (line[i] == 'x' || line[i] == 'X') && i + 1 < line.size() && line[i + 1] >= '0'
        && line[i + 1] <= '9')
        ++i;
    const size_t countStart = i;
    if (i < line.size() && (line[i] == '+' || line[i] == '-') && i + 1 < line.size() && line[i + 1] >= '0'
        && line[i + 1] <= '9')
        ++i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        ++i;
    bool counted = i > countStart;
    std::string digits;
    if (counted) {
        digits = line.substr(countStart, i - countStart);
        if (i < line.size() && (line[i] == 'x' || line[i] == 'X') && (i + 1 == line.size() || IsBlank(line[i + 1]) || line[i + 1] == ';'))
            ++i;
        else if (i < line.size() && !IsBlank(line[i]) && line[i] != ';' && line[i] != '[' && line[i] != '(')
            counted = false; // "7th..." is a name, not a count
    }
    if (counted) {
        line = line.substr(i);
        // The separators after the count; a lone "x" between count and name.
        size_t j = 0;
        while (j < line.size() && (IsBlank(line[j]) || line[j] == ';'))
            ++j;
        if (j + 1 < line.size() && (line[j] == 'x' || line[j] == 'X') && IsBlank(line[j + 1]))
            j += 2;
        line = TrimDeckText(std::string_view(line).substr(j));
        result.Count = ReadDeckCount(digits, lineNumber, raw);
    } else {
        // "Llanowar Elves x4" puts the count at the end.
        const size_t blank = line.find_last_of(' ');
        std::string last = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (last.size() > 1 && (last[0] == 'x' || last[0] == 'X') && IsDigits(std::string_view(last).substr(1))) {
            result.Count = ReadDeckCount(last.substr(1), lineNumber, raw);
            line = TrimDeckText(line.substr(0, blank));
        } else if (last.size() > 1 && (last.back() == 'x' || last.back() == 'X')
                   && IsDigits(std::string_view(last).substr(0, last.size() - 1))) {
            result.Count = ReadDeckCount(last.substr(0, last.size() - 1), lineNumber, raw);
            line = TrimDeckText(line.substr(0, blank));
        } else {
            result.Count = 1;
        }
    }
    line = WithoutStarMarkers(line);

    // Forge: "Name|SET|art".
    if (const size_t bar = line.find('|'); bar != std::string::npos) {
        std::string rest = line.substr(bar + 1);
        line = TrimDeckText(line.substr(0, bar));
        const size_t bar2 = rest.find('|');
        result.Set = SetCodeAsRead(TrimDeckText(rest.substr(0, bar2)));
        if (bar2 != std::string::npos)
            result.Version = NumberToVersion(TrimDeckText(rest.substr(bar2 + 1)));
    }
    // "[7E]", "[7ED]" and XMage's "[7ED:253]".
    if (line.find('[') != std::string::npos) {
        std::string set = TrimDeckText(TextBetweenMarkers(line, "[", "]"));
        if (const size_t colon = set.find(':'); colon != std::string::npos)
            set = TrimDeckText(set.substr(0, colon));
        result.Set = SetCodeAsRead(set);
        line = TrimDeckText(RemoveMarkedSpans(line, "[", "]"));
    }
    // "(A)" or "(3)": the art variant; "(ODY) 292" of Arena and Moxfield: the set and
    // its collector number, or this program's earlier "(7ED) A".
    // A card line holds a parenthesised group or two; a line of thousands is no card
    // line and is not rebuilt for each of them.
    for (int group = 0; group < 8 && line.find('(') != std::string::npos; ++group) {
        const size_t open = line.find('(');
        const size_t close = line.find(')', open);
        const std::string inside = TrimDeckText(TextBetweenMarkers(line, "(", ")"));
        std::string after = close == std::string::npos ? std::string() : line.substr(close + 1);
        std::string before = line.substr(0, open);
        if (inside.size() <= 1) {
            result.Version = NumberToVersion(inside);
        } else if (LooksLikeSetCode(inside)) {
            result.Set = SetCodeAsRead(inside);
            // The collector number (or variant letter) right behind it.
            std::string rest = TrimDeckText(after);
            const size_t end = rest.find(' ');
            const std::string number = rest.substr(0, end);
            if (number.size() == 1 && number[0] >= 'A' && number[0] <= 'G')
                result.Version = number;
            if (!number.empty() && (number.size() == 1 || std::isdigit(static_cast<unsigned char>(number[0]))))
                rest = end == std::string::npos ? std::string() : rest.substr(end);
            after = rest;
        } else {
            break; // parentheses of a name
        }
        line = TrimDeckText(before + " " + after);
    }
    result.Name = PlainCardName(WithoutStarMarkers(line));
    return result;
}

namespace deckformats {

TDeckContent ReadTextList(std::string_view text, TDeckFormat format)
{
    TDeckContent deck;
    deck.Format = format;
    TDeckTally tally;
    std::string section;
    bool side = false, keys = false;
    bool headings = false, sbLines = false;
    // Card lines in groups parted by empty lines: MTGO's lists put the sideboard after
    // one empty line.
    std::vector<size_t> groupStarts;
    bool blankBefore = true;
    auto append = [](std::string& target, const std::string& value) {
        target += (target.empty() ? "" : "\r") + value;
    };
    ForEachLine(text, [&](std::string_view raw, int number) {
        const std::string trimmed = TrimDeckText(raw);
        if (trimmed.empty()) {
            blankBefore = true;
            return true;
        }
        // Magic Workstation headers: "// NAME : Deck" and "// COMMENT : ...".
        if (trimmed.starts_with("//")) {
            const std::string header = TrimDeckText(std::string_view(trimmed).substr(2));
            const size_t colon = header.find(':');
            if (colon != std::string::npos) {
                const std::string key = Lower(TrimDeckText(header.substr(0, colon)));
                const std::string value = TrimDeckText(header.substr(colon + 1));
                if (key == "name" && !value.empty())
                    append(deck.Name, value);
                else if ((key == "comment" || key == "comments") && !value.empty())
                    append(deck.Note, value);
            }
            return true;
        }
        const bool bracketed = trimmed.size() > 2 && trimmed.front() == '[' && trimmed.back() == ']'
                               && trimmed.find(' ') == std::string::npos;
        // Forge's key sections: "Name=Deck", "Card Reward=duplicate card", ...
        if (keys && !bracketed) {
            if (section == "metadata" && StartsWithText1251(trimmed, "Name="))
                append(deck.Name, TrimDeckText(std::string_view(trimmed).substr(5)));
            else if (section == "metadata" && StartsWithText1251(trimmed, "Description="))
                append(deck.Note, TrimDeckText(std::string_view(trimmed).substr(12)));
            return true;
        }
        // Arena and Moxfield: "Name Deck" below "About".
        if (section == "about" && trimmed.starts_with("Name ")) {
            append(deck.Name, TrimDeckText(std::string_view(trimmed).substr(5)));
            return true;
        }
        TDeckLine line = ParseDeckLine(raw, number);
        switch (line.Kind) {
        case TDeckLine::dlSkip:
            return true;
        case TDeckLine::dlSection:
            section = line.Text;
            side = IsSideSection(section);
            keys = bracketed && !IsCardSection(section);
            headings = true;
            return true;
        case TDeckLine::dlName:
        case TDeckLine::dlNote:
            append(line.Kind == TDeckLine::dlName ? deck.Name : deck.Note, line.Text);
            return true;
        case TDeckLine::dlCard:
            break;
        }
        if (line.Name.empty())
            return true;
        sbLines = sbLines || line.Side;
        if (blankBefore)
            groupStarts.push_back(deck.Items.size());
        blankBefore = false;
        TDeckItem item{line.Count, line.Name, line.Set, line.Version, number, side || line.Side};
        tally.Add(item);
        deck.Items.push_back(std::move(item));
        return true;
    });
    // Two groups without headings or "SB:" marks, the second of at most 15 cards: a
    // main deck and its sideboard, as MTGO writes them.
    if (format != TDeckFormat::Mdc && !headings && !sbLines && groupStarts.size() == 2) {
        int64_t second = 0;
        for (size_t i = groupStarts[1]; i < deck.Items.size(); ++i)
            second += deck.Items[i].Count;
        if (second <= 15)
            for (size_t i = groupStarts[1]; i < deck.Items.size(); ++i)
                deck.Items[i].Side = true;
    }
    return deck;
}

namespace {

// The deck's entries of one part.
std::vector<const TDeckItem*> Part(const TDeckContent& deck, bool side)
{
    std::vector<const TDeckItem*> out;
    for (const TDeckItem& e : deck.Items)
        if (e.Side == side)
            out.push_back(&e);
    return out;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string content;
    for (const std::string& line : lines)
        content += line + "\r\n";
    return content;
}

} // namespace

// .mdc: name and note lines, the main deck, then "Sideboard:" and the sideboard. A
// deck without a sideboard is written as ever; a reader that knows no sideboard stops
// at its heading with the main deck read whole.
std::string WriteMdc(const TDeckContent& deck)
{
    std::vector<std::string> lines;
    for (const std::string& part : TextParts(deck.Name))
        lines.push_back("Name: " + part);
    for (const std::string& part : TextParts(deck.Note))
        lines.push_back("Note: " + part);
    for (const TDeckItem* e : Part(deck, false))
        lines.push_back(DeckEntryLine(e->Count, e->Set, e->Name, e->Version));
    const std::vector<const TDeckItem*> side = Part(deck, true);
    if (!side.empty()) {
        lines.push_back("Sideboard:");
        for (const TDeckItem* e : side)
            lines.push_back(DeckEntryLine(e->Count, e->Set, e->Name, e->Version));
    }
    return Joined(lines);
}

// Arena's and MTGO's list: the name under "About", the notes as comment lines, the
// cards under "Deck" and "Sideboard" with the publisher's set codes (the card base
// holds no collector numbers, and Arena takes a line without one).
std::string WriteTextList(const TDeckContent& deck)
{
    QString out;
    const std::vector<std::string> names = TextParts(deck.Name);
    if (!names.empty() && !TrimDeckText(names.front()).empty())
        out += QStringLiteral("About\r\nName ") + Win1251ToQString(TrimDeckText(names.front())) + QStringLiteral("\r\n");
    for (size_t i = 1; i < names.size(); ++i)
        out += QStringLiteral("// ") + Win1251ToQString(names[i]) + QStringLiteral("\r\n");
    for (const std::string& part : TextParts(deck.Note))
        out += QStringLiteral("// ") + Win1251ToQString(part) + QStringLiteral("\r\n");
    auto cards = [&](const std::vector<const TDeckItem*>& part) {
        for (const TDeckItem* e : part) {
            out += QString::number(e->Count) + ' ' + OtherProgramsName(e->Name);
            if (!e->Set.empty())
                out += QStringLiteral(" (") + LongSetCode(e->Set) + ')';
            out += QStringLiteral("\r\n");
        }
    };
    if (!out.isEmpty())
        out += QStringLiteral("\r\n");
    out += QStringLiteral("Deck\r\n");
    cards(Part(deck, false));
    const std::vector<const TDeckItem*> side = Part(deck, true);
    if (!side.empty()) {
        out += QStringLiteral("\r\nSideboard\r\n");
        cards(side);
    }
    return Utf8(out);
}

// Forge's .dck: the name and notes as metadata keys, "[Main]" and "[Sideboard]" with
// "4 Llanowar Elves|7ED" lines (and the art's number: "|7ED|2").
std::string WriteForge(const TDeckContent& deck)
{
    QString out = QStringLiteral("[metadata]\r\n");
    const std::vector<std::string> names = TextParts(deck.Name);
    out += QStringLiteral("Name=") + (names.empty() ? QString() : Win1251ToQString(names.front())) + QStringLiteral("\r\n");
    QStringList notes;
    for (size_t i = 1; i < names.size(); ++i)
        notes << Win1251ToQString(names[i]);
    for (const std::string& part : TextParts(deck.Note))
        notes << Win1251ToQString(part);
    if (!notes.isEmpty())
        out += QStringLiteral("Description=") + notes.join(' ') + QStringLiteral("\r\n");
    auto cards = [&](const char* heading, const std::vector<const TDeckItem*>& part) {
        out += QLatin1String(heading) + QStringLiteral("\r\n");
        for (const TDeckItem* e : part) {
            out += QString::number(e->Count) + ' ' + OtherProgramsName(e->Name);
            if (!e->Set.empty()) {
                out += '|' + LongSetCode(e->Set);
                if (!e->Version.empty())
                    out += '|' + QString::number((e->Version[0] & 7));
            }
            out += QStringLiteral("\r\n");
        }
    };
    cards("[Main]", Part(deck, false));
    const std::vector<const TDeckItem*> side = Part(deck, true);
    if (!side.empty())
        cards("[Sideboard]", side);
    return Utf8(out);
}

// Magic Workstation's .mwDeck: "// NAME :" and "// COMMENT :" headers, then
// "    4 [7E] Llanowar Elves" lines (its set codes are the program's own) and the
// sideboard as "SB:  2 [7E] Naturalize"; Windows-1251 as the program wrote it.
std::string WriteMws(const TDeckContent& deck)
{
    std::vector<std::string> lines{"// Deck file for Magic Workstation (http://www.magicworkstation.com)"};
    for (const std::string& part : TextParts(deck.Name))
        lines.push_back("// NAME : " + part);
    for (const std::string& part : TextParts(deck.Note))
        lines.push_back("// COMMENT : " + part);
    auto line = [](const TDeckItem& e) {
        std::string count = std::to_string(e.Count);
        std::string out = std::string(count.size() < 5 ? 5 - count.size() : 0, ' ') + count + " [" + e.Set + "] "
                          + e.Name;
        if (!e.Version.empty())
            out += " (" + std::to_string(e.Version[0] & 7) + ")";
        return out;
    };
    for (const TDeckItem* e : Part(deck, false))
        lines.push_back(line(*e));
    for (const TDeckItem* e : Part(deck, true))
        lines.push_back("SB: " + line(*e).substr(1));
    return Joined(lines);
}

} // namespace deckformats

// Deck lists exported as CSV by collection and deck sites: a header row naming the
// count, name, set and board columns, one card per row.
#include "data/DeckFile.h"
#include "data/DeckFormatsInternal.h"

using namespace deckformats;

namespace {

std::vector<std::string> CsvFields(std::string_view line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            fields.push_back(TrimDeckText(field));
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(TrimDeckText(field));
    return fields;
}

// A board column's value that means the sideboard ("Sideboard", "side", "SB", "true"
// in a column named "Sideboard").
bool IsSideValue(const std::string& value, bool columnIsSideboard)
{
    const std::string v = Lower(value);
    if (columnIsSideboard)
        return v == "true" || v == "yes" || v == "1" || v == "x" || v == "sideboard";
    return v == "sideboard" || v == "side" || v == "sb" || v.starts_with("sideboard,");
}

} // namespace

namespace deckformats {

TCsvColumns CsvHeader(std::string_view line)
{
    for (char separator : {',', ';', '\t'}) {
        if (line.find(separator) == std::string_view::npos)
            continue;
        TCsvColumns c;
        c.Separator = separator;
        const std::vector<std::string> fields = CsvFields(line, separator);
        for (int i = 0; i < int(fields.size()); ++i) {
            const std::string f = Lower(fields[size_t(i)]);
            if (c.Count < 0 && (f == "count" || f == "quantity" || f == "qty" || f == "amount" || f == "copies"))
                c.Count = i;
            else if (c.Name < 0 && (f == "name" || f == "card name" || f == "card" || f == "cardname" || f == "card_name"))
                c.Name = i;
            else if (c.Set < 0 && (f == "edition" || f == "set" || f == "set code" || f == "setcode" || f == "set_code"
                                   || f == "expansion" || f == "edition code" || f == "set name"))
                c.Set = i;
            else if (c.Board < 0 && (f == "board" || f == "section" || f == "zone" || f == "sideboard" || f == "location"
                                     || f == "categories" || f == "category"))
                c.Board = i;
        }
        if (c.Name >= 0) {
            c.BoardIsSideboard = c.Board >= 0 && Lower(fields[size_t(c.Board)]) == "sideboard";
            return c;
        }
    }
    return TCsvColumns{};
}

TDeckContent ReadCsv(std::string_view text, int headerLine, const TCsvColumns& columns)
{
    TDeckContent deck;
    deck.Format = TDeckFormat::Csv;
    TDeckTally tally;
    ForEachLine(text, [&](std::string_view line, int number) {
        if (number <= headerLine || TrimDeckText(line).empty())
            return true;
        const std::vector<std::string> f = CsvFields(line, columns.Separator);
        auto at = [&](int i) { return i >= 0 && size_t(i) < f.size() ? f[size_t(i)] : std::string(); };
        TDeckItem item;
        item.Line = number;
        item.Name = PlainCardName(at(columns.Name));
        if (item.Name.empty())
            return true;
        const std::string count = at(columns.Count);
        item.Count = count.empty() ? 1 : ReadDeckCount(count, number, line);
        item.Set = SetCodeAsRead(at(columns.Set));
        item.Side = IsSideValue(at(columns.Board), columns.BoardIsSideboard);
        // Maybeboard and token rows are no cards of the deck.
        const std::string board = Lower(at(columns.Board));
        if (board == "maybeboard" || board == "maybe" || board == "tokens" || board == "considering")
            return true;
        tally.Add(item);
        deck.Items.push_back(std::move(item));
        return true;
    });
    return deck;
}

} // namespace deckformats

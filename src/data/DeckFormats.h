#pragma once
// Deck files of this and other programs: the one table of formats, the reader in front
// of LoadDeck and the writers behind SaveDeck. All work on text in memory; the card
// lookup and the deck table are TData's (DeckLoadSave.cpp).
//
// Read, chosen by content (and by the file name's extension where the content could be
// either):
//   - text in Windows-1251, UTF-8 (with or without a byte order mark) or UTF-16 (with
//     or without one); characters Windows-1251 lacks, and typographic apostrophes,
//     quotes, dashes and no-break spaces in card names, in their plain form;
//   - text lists (DeckFormatText.cpp): this program's .mdc lines ("  4 [7E] Llanowar
//     Elves (A)"), counts as "4", "4x", "4 x", "x4" (or none: one copy), section and
//     header lines ("Deck", "Sideboard", "Creatures (24)", ...), "SB:" prefixes, Arena
//     and Moxfield lines "4 Name (SET) 123 *F*", XMage "4 [SET:123] Name", Forge ".dck"
//     sections with "Name|SET|art", Magic Workstation "// NAME : deck" headers;
//   - XML (DeckFormatXml.cpp): Cockatrice .cod, MTGO .dek;
//   - CSV exports (DeckFormatCsv.cpp) with a header row naming the count, name and set
//     columns, and the board or sideboard column where there is one.
// Every format keeps the sideboard in its own way; commander cards are main-deck cards.
//
// Counts are read the same way in every format: a decimal number from 1 to
// kMaxDeckLineCount; anything else stops reading with a message naming the line.
#include "Library/Common/ExtUtils.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TDeckFormat { Mdc, Text, Forge, Mws, Cockatrice, Mtgo, Csv };

// Which part of a deck a command takes: the main deck, the sideboard or both.
enum class TDeckPart { Main, Side, Both };
inline bool InDeckPart(bool side, TDeckPart part)
{
    return part == TDeckPart::Both || side == (part == TDeckPart::Side);
}

// One card line as read, before the card lookup. Texts are Windows-1251.
struct TDeckItem {
    int32_t Count = 0;
    std::string Name;    // English or Russian name; a split card as "Fire/Ice"
    std::string Set;     // the program's set code, a code it does not know, or ""
    std::string Version; // art variant letter, or ""
    int Line = 0;        // line number in the file (1-based)
    bool Side = false;   // a sideboard card
};

struct TDeckContent {
    TDeckFormat Format = TDeckFormat::Mdc;
    std::string Name; // lines joined by CR
    std::string Note; // lines joined by CR
    std::vector<TDeckItem> Items;
};

// A deck file that cannot be read as a deck: the message names the line.
class EDeckFormatError : public Exception {
public:
    using Exception::Exception;
};

// The largest count of one line, and of the whole deck.
inline constexpr int32_t kMaxDeckLineCount = 9999;
inline constexpr int64_t kMaxDeckTotal = 2147483647;
// The largest deck file, deck line and number of card lines read: nothing of that
// size is a deck (the largest real lists, whole collections, have some thousands).
inline constexpr int64_t kMaxDeckFileSize = int64_t(64) << 20;
inline constexpr size_t kMaxDeckLineLength = size_t(1) << 20;
inline constexpr size_t kMaxDeckCardLines = 200000;

// One deck file format: everything the dialogs, the command-line tool and the desktop
// files say about it.
struct TDeckFormatInfo {
    TDeckFormat Format;
    const char* Id;         // the tool's name of the format ("mdc", "arena", ...)
    const char* Title;      // the file dialogs' name, UTF-8 ("Колоды Tomelark")
    const char* TitleEn;    // the MIME type's English comment ("Tomelark deck")
    const char* TitleRu;    // and its Russian one ("Колода Tomelark"), UTF-8
    const char* Extensions; // blank-separated, the first one written ("txt dec")
    const char* MimeGlobs;  // the extensions the MIME type claims, lower case ("dec":
                            // not every .txt is a deck)
    const char* MimeType;   // "application/x-tomelark-deck"
    const char* MimeParent; // "text/plain" or "application/xml"
    bool Writable;          // SaveDeck writes it
};

// The formats in the order the save dialog offers them (.mdc first).
const std::vector<TDeckFormatInfo>& DeckFormatTable();
const TDeckFormatInfo& DeckFormatInfo(TDeckFormat format);
// The format of a file name's extension (any letter case), or null.
const TDeckFormatInfo* DeckFormatOfExtension(std::string_view fileName);
// The file dialogs' filters (UTF-8, ";;"-separated): opening lists every format read
// under "Все колоды", saving every format written.
std::string DeckOpenFilter();
std::string DeckSaveFilter();

// File bytes as Windows-1251 text: the encoding found (byte order mark, UTF-16 by its
// zero bytes, valid UTF-8 with bytes above 127, else Windows-1251), characters the
// code page lacks in their nearest form, a zero byte ending the text.
std::string DeckBytesTo1251(std::string_view bytes);

// The deck in the file's content. `fileName` only helps where the content could be
// either format. Raises EDeckFormatError for XML that is not well formed, a count that
// is not a number from 1 to kMaxDeckLineCount, a deck total beyond kMaxDeckTotal, more
// than kMaxDeckFileSize bytes, a line longer than kMaxDeckLineLength or more than
// kMaxDeckCardLines card lines.
TDeckContent ReadDeckContent(std::string_view bytes, std::string_view fileName = {});

// A card count as every reader takes it: decimal digits (an optional "+"), 1 to
// kMaxDeckLineCount; EDeckFormatError naming the line (and `text`) otherwise.
int32_t ReadDeckCount(std::string_view digits, int line, std::string_view text);

// A card name as typed or pasted, in its plain form: typographic apostrophes and
// quotes, dashes and no-break spaces as their ASCII forms, "A // B" as "A/B".
std::string PlainCardName(std::string_view name);

// The format a file name's extension stands for when writing (anything the table
// does not write: .mdc).
TDeckFormat DeckFormatOfFileName(std::string_view fileName);

// The file's bytes in a written format (Csv is read only: written as Text).
std::string WriteDeckContent(const TDeckContent& deck, TDeckFormat format);

#pragma once
// What the readers and writers of the deck formats share (DeckFormats*.cpp only).
#include "data/DeckFormats.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace deckformats {

std::string W(const char* utf8);
std::string Lower(std::string_view s);
bool IsDigits(std::string_view s);

// "Строка 5: ..." in front of a message about a line.
[[noreturn]] void LineError(int line, const std::string& message);

// Counts the deck's lines and copies as they are read: more than kMaxDeckCardLines
// card lines or kMaxDeckTotal copies stop reading.
class TDeckTally {
public:
    void Add(const TDeckItem& item);

private:
    int64_t FTotal = 0;
    size_t FLines = 0;
};

// Calls `visit(line, number)` for each line of the text (split at CR LF, a lone CR and
// a lone LF; numbers 1-based) until it returns false; lines are views into `text`.
void ForEachLine(std::string_view text, const std::function<bool(std::string_view, int)>& visit);

// A set code as read: the program's code for one it knows, else as given.
std::string SetCodeAsRead(const std::string& code);
// The publisher's code of a set for other programs (the program's own for a set it
// does not know).
QString LongSetCode(const std::string& set);
// A split card as other programs write it: "Fire // Ice".
QString OtherProgramsName(const std::string& name);
std::string Utf8(const QString& text);
// The CR-separated parts of a name or note text (line feeds dropped, blanks at the
// start of a part dropped); none for an empty text.
std::vector<std::string> TextParts(const std::string& text);

// The families' readers and writers.
TDeckContent ReadTextList(std::string_view text, TDeckFormat format);
std::string WriteMdc(const TDeckContent& deck);
std::string WriteTextList(const TDeckContent& deck);
std::string WriteForge(const TDeckContent& deck);
std::string WriteMws(const TDeckContent& deck);

struct TCsvColumns {
    char Separator = ',';
    int Count = -1, Name = -1, Set = -1, Board = -1;
    bool BoardIsSideboard = false; // the board column is "Sideboard" (true/false values)
};
// The columns of a CSV header line, or none (Name < 0) when the line is not one.
TCsvColumns CsvHeader(std::string_view line);
TDeckContent ReadCsv(std::string_view text, int headerLine, const TCsvColumns& columns);

TDeckContent ReadXml(std::string_view bytes);
std::string WriteCockatrice(const TDeckContent& deck);
std::string WriteMtgo(const TDeckContent& deck);

} // namespace deckformats

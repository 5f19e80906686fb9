// The table of deck file formats, the encodings of deck files, and the choice of the
// reader and writer for a file.
#include "data/DeckFormats.h"

#include "data/CardText.h"
#include "data/DeckFile.h"
#include "data/DeckFormatsInternal.h"
#include "data/Sets.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <algorithm>

namespace deckformats {

std::string W(const char* utf8)
{
    return Utf8ToWin1251(utf8);
}

std::string Lower(std::string_view s)
{
    return LowerCase1251(s);
}

bool IsDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void LineError(int line, const std::string& message)
{
    throw EDeckFormatError(W("Строка ") + std::to_string(line) + ": " + message);
}

void TDeckTally::Add(const TDeckItem& item)
{
    if (++FLines > kMaxDeckCardLines)
        LineError(item.Line, W("в файле больше ") + std::to_string(kMaxDeckCardLines) + W(" строк карт: это не колода"));
    FTotal += item.Count;
    if (FTotal > kMaxDeckTotal)
        LineError(item.Line, W("в колоде больше ") + std::to_string(kMaxDeckTotal) + W(" карт"));
}

void ForEachLine(std::string_view text, const std::function<bool(std::string_view, int)>& visit)
{
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (!visit(text.substr(start, end - start), ++number))
            return;
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
}

std::string SetCodeAsRead(const std::string& code)
{
    const std::string known = SetCodeOf(code);
    return known.empty() ? code : known;
}

QString LongSetCode(const std::string& set)
{
    if (const TSetInfo* info = FindSet(set))
        return QString::fromLatin1(info->MtgJson.data(), qsizetype(info->MtgJson.size()));
    return Win1251ToQString(set);
}

QString OtherProgramsName(const std::string& name)
{
    QString n = Win1251ToQString(name);
    n.replace('/', QStringLiteral(" // "));
    return n;
}

std::string Utf8(const QString& text)
{
    const QByteArray b = text.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

std::vector<std::string> TextParts(const std::string& text)
{
    std::string rest;
    for (char c : text)
        if (c != '\n')
            rest += c;
    std::vector<std::string> parts;
    if (rest.empty())
        return parts;
    size_t start = 0;
    while (true) {
        const size_t cr = rest.find('\r', start);
        std::string part = rest.substr(start, cr == std::string::npos ? std::string::npos : cr - start);
        const size_t keep = part.find_first_not_of(' ');
        part.erase(0, keep == std::string::npos ? part.size() : keep);
        parts.push_back(std::move(part));
        if (cr == std::string::npos)
            break;
        start = cr + 1;
    }
    return parts;
}

} // namespace deckformats

using namespace deckformats;

// ---------------------------------------------------------------------------------------
// The table.

const std::vector<TDeckFormatInfo>& DeckFormatTable()
{
    static const std::vector<TDeckFormatInfo> table{
        {TDeckFormat::Mdc, "mdc", "Колоды Tomelark", "Tomelark deck", "Колода Tomelark", "mdc", "mdc",
         "application/x-tomelark-deck", "text/plain", true},
        {TDeckFormat::Text, "text", "Текстовый список (Arena, MTGO)", "Magic: The Gathering deck list",
         "Список колоды Magic: The Gathering", "txt dec", "dec", "application/x-mtg-deck-list", "text/plain", true},
        {TDeckFormat::Cockatrice, "cockatrice", "Колоды Cockatrice", "Cockatrice deck", "Колода Cockatrice", "cod",
         "cod", "application/x-cockatrice-deck", "application/xml", true},
        {TDeckFormat::Mtgo, "mtgo", "Колоды MTGO", "Magic Online deck", "Колода Magic Online", "dek", "dek",
         "application/x-mtgo-deck", "application/xml", true},
        {TDeckFormat::Forge, "forge", "Колоды Forge", "Forge deck", "Колода Forge", "dck", "dck",
         "application/x-forge-deck", "text/plain", true},
        {TDeckFormat::Mws, "mws", "Колоды Magic Workstation", "Magic Workstation deck", "Колода Magic Workstation",
         "mwDeck", "mwdeck", "application/x-mws-deck", "text/plain", true},
        {TDeckFormat::Csv, "csv", "Таблицы CSV", "", "", "csv", "", "", "", false},
    };
    return table;
}

const TDeckFormatInfo& DeckFormatInfo(TDeckFormat format)
{
    for (const TDeckFormatInfo& f : DeckFormatTable())
        if (f.Format == format)
            return f;
    return DeckFormatTable().front();
}

namespace {

std::vector<std::string> Words(const char* text)
{
    std::vector<std::string> out;
    std::string word;
    for (const char* p = text;; ++p) {
        if (*p == ' ' || *p == 0) {
            if (!word.empty())
                out.push_back(word);
            word.clear();
            if (*p == 0)
                break;
        } else {
            word += *p;
        }
    }
    return out;
}

std::string LowerExtension(std::string_view fileName)
{
    const size_t dot = fileName.rfind('.');
    const size_t slash = fileName.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string();
    return Lower(fileName.substr(dot + 1));
}

std::string Patterns(const TDeckFormatInfo& f)
{
    std::string out;
    for (const std::string& e : Words(f.Extensions))
        out += (out.empty() ? "*." : " *.") + e;
    return out;
}

} // namespace

const TDeckFormatInfo* DeckFormatOfExtension(std::string_view fileName)
{
    const std::string ext = LowerExtension(fileName);
    for (const TDeckFormatInfo& f : DeckFormatTable())
        for (const std::string& e : Words(f.Extensions))
            if (Lower(e) == ext)
                return &f;
    return nullptr;
}

std::string DeckOpenFilter()
{
    std::string all;
    for (const TDeckFormatInfo& f : DeckFormatTable())
        all += (all.empty() ? "" : " ") + Patterns(f);
    std::string out = "Все колоды (" + all + ")";
    for (const TDeckFormatInfo& f : DeckFormatTable())
        out += ";;" + std::string(f.Title) + " (" + Patterns(f) + ")";
    return out + ";;Все файлы (*)";
}

std::string DeckSaveFilter()
{
    std::string out;
    for (const TDeckFormatInfo& f : DeckFormatTable())
        if (f.Writable)
            out += (out.empty() ? "" : ";;") + std::string(f.Title) + " (" + Patterns(f) + ")";
    return out;
}

TDeckFormat DeckFormatOfFileName(std::string_view fileName)
{
    const TDeckFormatInfo* f = DeckFormatOfExtension(fileName);
    return f && f->Writable ? f->Format : TDeckFormat::Mdc;
}

// ---------------------------------------------------------------------------------------
// Encodings.

namespace {

// UTF-16 without a byte order mark: text of Latin and Cyrillic letters has the high
// byte of every character zero (Latin letters, digits, blanks, line breaks) or 0x04
// (Cyrillic), and deck text of one byte a character has no zero bytes at all.
QStringConverter::Encoding Utf16ByZeroBytes(std::string_view bytes, bool* found)
{
    *found = false;
    const size_t n = std::min<size_t>(bytes.size(), 4096) & ~size_t(1);
    if (n < 4)
        return QStringConverter::Utf16LE;
    size_t zero[2] = {0, 0}, high[2] = {0, 0};
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        zero[i % 2] += c == 0;
        high[i % 2] += c == 0 || c == 4;
    }
    const size_t pairs = n / 2;
    for (const int odd : {1, 0}) {
        if (zero[odd] > 0 && high[odd] * 10 >= pairs * 9 && zero[1 - odd] * 10 <= pairs) {
            *found = true;
            return odd ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        }
    }
    return QStringConverter::Utf16LE;
}

} // namespace

std::string DeckBytesTo1251(std::string_view bytes)
{
    auto decode = [](QStringConverter::Encoding encoding, std::string_view data, bool* error) {
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        QString text = decoder.decode(QByteArrayView(data.data(), qsizetype(data.size())));
        if (error)
            *error = decoder.hasError();
        return text;
    };
    QString text;
    bool utf16 = false;
    const QStringConverter::Encoding utf16Encoding = Utf16ByZeroBytes(bytes, &utf16);
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        text = decode(QStringConverter::Utf8, bytes.substr(3), nullptr);
    } else if (bytes.substr(0, 2) == "\xFF\xFE") {
        text = decode(QStringConverter::Utf16LE, bytes.substr(2), nullptr);
    } else if (bytes.substr(0, 2) == "\xFE\xFF") {
        text = decode(QStringConverter::Utf16BE, bytes.substr(2), nullptr);
    } else if (utf16) {
        text = decode(utf16Encoding, bytes, nullptr);
    } else {
        const std::string_view upToZero = bytes.substr(0, bytes.find('\0'));
        const bool high = std::any_of(upToZero.begin(), upToZero.end(), [](char c) { return (unsigned char)c > 127; });
        bool error = true;
        if (high)
            text = decode(QStringConverter::Utf8, upToZero, &error);
        if (!high || error)
            return std::string(upToZero); // Windows-1251 as it stands
    }
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return QStringToNearest1251(text);
}

std::string PlainCardName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        switch (static_cast<unsigned char>(c)) {
        case 0x91: case 0x92: case 0xB4: out += '\''; break;              // ‘ ’ and the acute accent
        case 0x84: case 0x93: case 0x94: case 0xAB: case 0xBB: out += '"'; break; // „ “ ” « »
        case 0x96: case 0x97: out += '-'; break;                          // – —
        case 0xA0: out += ' '; break;                                     // no-break space
        case 0x85: out += "..."; break;                                   // …
        default: out += c;
        }
    }
    // "Fire // Ice" is the card base's "Fire/Ice".
    if (out.find("//") == std::string::npos)
        return TrimDeckText(out);
    std::string joined;
    size_t start = 0;
    while (true) {
        const size_t at = out.find("//", start);
        const std::string half = TrimDeckText(std::string_view(out).substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (!half.empty())
            joined += (joined.empty() ? "" : "/") + half;
        if (at == std::string::npos)
            break;
        start = at + 2;
    }
    return joined;
}

int32_t ReadDeckCount(std::string_view digits, int line, std::string_view text)
{
    std::string_view d = digits;
    if (!d.empty() && d[0] == '+')
        d.remove_prefix(1);
    // Leading zeros are no larger number: "0004" is four.
    while (d.size() > 1 && d[0] == '0')
        d.remove_prefix(1);
    if (!IsDigits(d) || d.size() > 4 || d == "0")
        LineError(line, W("число копий должно быть от 1 до ") + std::to_string(kMaxDeckLineCount) + ": "
                            + std::string(text.substr(0, 200)));
    return int32_t(std::stoi(std::string(d)));
}

// ---------------------------------------------------------------------------------------
// Choosing the reader and the writer.

TDeckContent ReadDeckContent(std::string_view bytes, std::string_view fileName)
{
    if (int64_t(bytes.size()) > kMaxDeckFileSize)
        throw EDeckFormatError(W("Файл больше ") + std::to_string(kMaxDeckFileSize >> 20) +
                               W(" МБ: это не колода"));
    const std::string text = DeckBytesTo1251(bytes);
    ForEachLine(text, [](std::string_view line, int number) {
        if (line.size() > kMaxDeckLineLength)
            LineError(number, W("строка длиннее ") + std::to_string(kMaxDeckLineLength >> 20) + W(" МБ"));
        return true;
    });
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '<') {
        // XML reads its own encoding declaration; a byte order mark is part of it.
        return ReadXml(bytes);
    }
    const TDeckFormatInfo* byName = DeckFormatOfExtension(fileName);
    // The first line that is not empty may be a CSV header.
    TCsvColumns columns;
    int headerLine = 0;
    ForEachLine(text, [&](std::string_view line, int number) {
        if (TrimDeckText(line).empty())
            return true;
        columns = CsvHeader(line);
        headerLine = number;
        return false;
    });
    if (columns.Name >= 0 && (columns.Count >= 0 || columns.Set >= 0 || (byName && byName->Format == TDeckFormat::Csv)))
        return ReadCsv(text, headerLine, columns);
    TDeckFormat format = TDeckFormat::Text;
    if (!byName || byName->Format == TDeckFormat::Mdc)
        format = TDeckFormat::Mdc;
    else if (byName->Format == TDeckFormat::Forge || byName->Format == TDeckFormat::Mws)
        format = byName->Format;
    return ReadTextList(text, format);
}

std::string WriteDeckContent(const TDeckContent& deck, TDeckFormat format)
{
    switch (format) {
    case TDeckFormat::Mdc:
        return WriteMdc(deck);
    case TDeckFormat::Text:
    case TDeckFormat::Csv:
        return WriteTextList(deck);
    case TDeckFormat::Forge:
        return WriteForge(deck);
    case TDeckFormat::Mws:
        return WriteMws(deck);
    case TDeckFormat::Cockatrice:
        return WriteCockatrice(deck);
    case TDeckFormat::Mtgo:
        return WriteMtgo(deck);
    }
    return std::string();
}

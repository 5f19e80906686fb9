// Deck files: reading the lines of a .mdc file and writing them back.
#include "data/DeckFile.h"

#include "Library/Common/FileUtils.h"
#include "data/CardText.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

namespace {
bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

int32_t DeckStrToInt(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool valid = i < text.size();
    int64_t value = 0;
    for (; valid && i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            valid = false;
            break;
        }
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(INT32_MAX) + 1)
            valid = false;
    }
    if (valid && (negative ? -value < INT32_MIN : value > INT32_MAX))
        valid = false;
    if (!valid)
        throw EConvertError("'" + text + "' is not a valid integer value");
    return int32_t(negative ? -value : value);
}

std::vector<std::string> SplitDeckLines(std::string_view content)
{
    size_t zero = content.find('\0');
    if (zero != std::string_view::npos)
        content = content.substr(0, zero);
    std::vector<std::string> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < content.size()) {
        char c = content[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(content.substr(start, i - start));
            if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < content.size())
        lines.emplace_back(content.substr(start));
    return lines;
}

std::string TrimDeckText(std::string_view text)
{
    size_t b = 0;
    size_t e = text.size();
    while (b < e && IsBlankOrControl(text[b]))
        ++b;
    while (e > b && IsBlankOrControl(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

std::string DeckEntryLine(int32_t count, std::string_view set, std::string_view name,
                          std::string_view version)
{
    char number[16];
    std::snprintf(number, sizeof number, "%3d", int(count));
    std::string line = number;
    line += " [";
    line += set;
    line += "] ";
    line += name;
    if (!version.empty()) {
        line += " (";
        line += version;
        line += ')';
    }
    return line;
}

std::string DeckNotFoundText(std::string_view name, std::string_view set, std::string_view version)
{
    std::string text;
    if (!set.empty()) {
        text += '[';
        text += set;
        text += "] ";
    }
    text += name;
    if (!version.empty()) {
        text += " (";
        text += version;
        text += ')';
    }
    return text;
}

std::string DeckNotFoundCaption()
{
    return Utf8ToWin1251("Не найдена карта");
}

std::string DeckNotFoundReason(std::string_view set)
{
    const bool knownSet = set.empty() || FindSet(set) != nullptr;
    if (!knownSet)
        return Utf8ToWin1251("такой карты нет в базе, выпуска ") + std::string(set) + Utf8ToWin1251(" в ней нет");
    return Utf8ToWin1251("такой карты нет в базе");
}

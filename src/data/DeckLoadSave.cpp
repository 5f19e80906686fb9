// Reading and writing the deck through the data module: LoadDeck, SaveDeck and the
// card base lookup of a deck line.
#include "Library/Common/FileUtils.h"
#include "data/CardText.h"
#include "data/DataModule.h"
#include "data/DeckFile.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

TValue KeyOf(const std::string& text)
{
    return text.empty() ? TValue() : TValue(text);
}

std::string W(const char* utf8)
{
    return Utf8ToWin1251(utf8);
}

// Selects an index of the card base for the duration of a block and gives the previous
// one back at its end, also when the block fails.
class TBaseIndexGuard {
public:
    TBaseIndexGuard(TTable& table, const std::string& index) : FTable(table)
    {
        if (FTable.Active()) {
            FSaved = FTable.IndexName();
            FTable.SetIndexName(index);
        }
    }
    ~TBaseIndexGuard()
    {
        try {
            if (FTable.Active())
                FTable.SetIndexName(FSaved);
        } catch (...) {
        }
    }
    TBaseIndexGuard(const TBaseIndexGuard&) = delete;
    TBaseIndexGuard& operator=(const TBaseIndexGuard&) = delete;

private:
    TTable& FTable;
    std::string FSaved;
};

int32_t AddCounts(int32_t a, int32_t b)
{
    const int64_t sum = int64_t(a) + int64_t(b);
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// A name compared the forgiving way: letter case and runs of blanks do not count.
std::string LooseName(std::string_view name)
{
    std::string out;
    bool blank = false;
    for (char c : TrimDeckText(name)) {
        if (static_cast<unsigned char>(c) <= ' ') {
            blank = true;
            continue;
        }
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        out += LowerChar1251(c);
    }
    return out;
}

} // namespace

// Keeps the index of the base's names while a file is read; the last session ends it.
class TDeckNamesSession {
public:
    explicit TDeckNamesSession(TData& data) : FData(data) { ++FData.FDeckNamesInUse; }
    ~TDeckNamesSession()
    {
        if (--FData.FDeckNamesInUse == 0) {
            FData.FDeckLooseNames.clear();
            FData.FDeckRussianNames.clear();
            FData.FDeckNamesBuilt = false;
        }
    }
    TDeckNamesSession(const TDeckNamesSession&) = delete;
    TDeckNamesSession& operator=(const TDeckNamesSession&) = delete;

private:
    TData& FData;
};

TDeckContent TData::DeckContent()
{
    TDeckContent deck;
    deck.Name = DeckName;
    deck.Note = DeckNote;
    DeckTable.DisableControls();
    TBookmark bookmark = DeckTable.GetBookmark();
    auto restore = [&] {
        if (DeckTable.BookmarkValid(bookmark))
            DeckTable.GotoBookmark(bookmark);
        DeckTable.FreeBookmark(bookmark);
        DeckTable.EnableControls();
    };
    try {
        for (DeckTable.First(); !DeckTable.Eof(); DeckTable.Next())
            deck.Items.push_back(TDeckItem{DeckTableCount->AsInteger(), DeckTableName->AsString(),
                                           DeckTableSet->AsString(), DeckTableVersion->AsString(), 0,
                                           DeckTableSide->AsInteger() != 0});
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return deck;
}

std::string TData::DeckFileText(TDeckFormat format)
{
    return WriteDeckContent(DeckContent(), format);
}

void TData::SaveDeck(const std::string& fileName)
{
    SaveDeck(fileName, DeckFormatOfFileName(fileName));
}

void TData::SaveDeck(const std::string& fileName, TDeckFormat format)
{
    const std::string content = DeckFileText(format);
    WriteFileReplacing(fileName, content);
    DeckFileName = fileName;
    DeckFileFormat = format;
    DeckModified = false;
}

namespace {

std::string Quoted(const std::string& fileName)
{
    return "\"" + Utf8ToWin1251(fileName) + "\"";
}

// The file's bytes, every failure in the program's words.
std::string ReadDeckFileBytes(const std::string& fileName)
{
    std::string bytes;
    const int result = ReadRegularFile(fileName, kMaxDeckFileSize, bytes);
    if (result == -1)
        throw Exception(W("Не удается открыть файл ") + Quoted(fileName) + W(". Это не обычный файл"));
    if (result == -2)
        throw Exception(W("Не удается прочитать файл колоды ") + Quoted(fileName) + W(". Он больше ")
                        + std::to_string(kMaxDeckFileSize >> 20) + W(" МБ"));
    if (result != 0)
        throw Exception(W("Не удается открыть файл ") + Quoted(fileName) + ". " + SystemErrorText(result));
    return bytes;
}

// The most lines of cards not found that a read lists one by one (and keeps as note
// lines); a file of thousands of unknown names is no deck to list them all of.
constexpr size_t kMaxMissingListed = 1000;

} // namespace

TDeckReadReport TData::LoadDeck(const std::string& fileName)
{
    TBaseIndexGuard baseIndex(BaseTable, "NameSort");
    TDeckNamesSession names(*this);

    // The whole file is read, understood and its cards looked up before the deck
    // changes: a file that cannot be opened or read as a deck, or that names no card
    // of the base, leaves the open deck as it was.
    const std::string bytes = ReadDeckFileBytes(fileName);
    TDeckContent content;
    try {
        content = ReadDeckContent(bytes, fileName);
    } catch (const EDeckFormatError& e) {
        throw EDeckFormatError(W("Не удается прочитать файл колоды ") + Quoted(fileName) + ". " + e.what());
    }
    TDeckReadReport report;
    std::vector<TDeckItem> found;
    int64_t missingLines = 0;
    for (TDeckItem& item : content.Items) {
        std::string name = item.Name, set = item.Set, version = item.Version;
        if (FindCardForDeck(name, set, version)) {
            found.push_back(TDeckItem{item.Count, name, set, version, item.Line, item.Side});
            report.CardsRead += item.Count;
            continue;
        }
        if (++missingLines > int64_t(kMaxMissingListed)) {
            report.MissingNotListed += 1;
            report.MissingNotListedCopies += item.Count;
            continue;
        }
        TDeckMissingLine missing{item.Count, DeckNotFoundText(item.Name, item.Set, item.Version),
                                 DeckNotFoundReason(item.Set), item.Line};
        if (OnDeckCardNotFound)
            OnDeckCardNotFound(DeckNotFoundCaption(), missing.Text);
        report.Missing.push_back(std::move(missing));
    }
    content.Items.clear();
    content.Items.shrink_to_fit();
    if (found.empty())
        throw Exception(W("В файле ") + Quoted(fileName) + W(" нет ни одной карты"));

    DeckTable.DisableControls();
    struct TControlsGuard {
        TTable& Deck;
        ~TControlsGuard()
        {
            try {
                if (Deck.Active()) {
                    if (Deck.State() != dsBrowse)
                        Deck.Cancel();
                    Deck.First();
                }
            } catch (...) {
            }
            Deck.EnableControls();
        }
    } controls{DeckTable};

    NewDeck();
    DeckFileName = fileName;
    DeckFileFormat = content.Format;
    DeckName = content.Name;
    DeckNote = content.Note;
    // Lines without a card stay in the deck as notes: saving it loses nothing.
    for (const TDeckMissingLine& m : report.Missing) {
        if (!DeckNote.empty())
            DeckNote += '\r';
        DeckNote += W("Не найдена: ") + std::to_string(m.Count) + " " + m.Text;
    }
    if (report.MissingNotListed > 0)
        DeckNote += (DeckNote.empty() ? "" : "\r") + W("Не найдены еще ") + std::to_string(report.MissingNotListed)
                    + W(" строк");
    try {
        AddFoundDeckItems(found);
    } catch (...) {
        // A deck whose reading stopped is not the file it came from: saving it must
        // not replace that file with the part that was read.
        DeckFileName.clear();
        DeckModified = true;
        throw;
    }
    DeckModified = false;
    return report;
}

std::vector<TDeckMissingLine> TData::AddDeckItems(const std::vector<TDeckItem>& items)
{
    TBaseIndexGuard baseIndex(BaseTable, "NameSort");
    TDeckNamesSession names(*this);
    std::vector<TDeckMissingLine> missing;
    std::vector<TDeckItem> found;
    for (const TDeckItem& item : items) {
        std::string name = item.Name, set = item.Set, version = item.Version;
        if (!FindCardForDeck(name, set, version)) {
            missing.push_back(TDeckMissingLine{item.Count, DeckNotFoundText(item.Name, item.Set, item.Version),
                                               DeckNotFoundReason(item.Set), item.Line});
            if (OnDeckCardNotFound)
                OnDeckCardNotFound(DeckNotFoundCaption(), missing.back().Text);
            continue;
        }
        found.push_back(TDeckItem{item.Count, name, set, version, item.Line, item.Side});
    }
    AddFoundDeckItems(found);
    return missing;
}

void TData::AddFoundDeckItems(const std::vector<TDeckItem>& items)
{
    // Entries read so far by (part, set, name, variant): a card listed again adds its
    // count to its entry instead of failing on the deck's unique key.
    std::map<std::tuple<bool, std::string, std::string, std::string>, TBookmark> read;
    for (const TDeckItem& item : items) {
        auto key = std::make_tuple(item.Side, item.Set, item.Name, item.Version);
        auto known = read.find(key);
        try {
            if (known != read.end() && DeckTable.BookmarkValid(known->second)) {
                DeckTable.GotoBookmark(known->second);
                DeckTable.Edit();
                DeckTableCount->SetAsInteger(AddCounts(DeckTableCount->AsInteger(), item.Count));
                DeckTable.Post();
            } else {
                std::string nameR;
                {
                    TBaseIndexGuard index(BaseTable, "NameSort");
                    if (BaseTable.Active()
                        && BaseTable.FindKey({KeyOf(item.Name), KeyOf(item.Set), KeyOf(item.Version)}))
                        nameR = BaseTable.FieldByName("NameR").AsString();
                }
                DeckTable.Append();
                DeckTableName->SetAsString(item.Name);
                DeckTableNameR->SetAsString(nameR);
                DeckTableSet->SetAsString(item.Set);
                DeckTableVersion->SetAsString(item.Version);
                DeckTableCount->SetAsInteger(item.Count);
                DeckTableSide->SetAsInteger(item.Side ? 1 : 0);
                DeckTable.Post();
                read[key] = DeckTable.GetBookmark();
            }
        } catch (...) {
            // Never leave an entry half-appended or half-edited.
            if (DeckTable.State() != dsBrowse)
                DeckTable.Cancel();
            throw;
        }
    }
}

void TData::BuildDeckNames()
{
    FDeckLooseNames.clear();
    FDeckRussianNames.clear();
    // (The card base's own order: the first record of a name wins, as a scan would.)
    TBookmark here = BaseTable.GetBookmark();
    const TField& name = BaseTable.FieldByName("Name");
    const TField& nameR = BaseTable.FieldByName("NameR");
    for (BaseTable.First(); !BaseTable.Eof(); BaseTable.Next()) {
        const std::string english = name.AsString(), russian = nameR.AsString();
        FDeckRussianNames.emplace(russian, english);
        FDeckLooseNames.emplace(LooseName(english), english);
    }
    // An English name wins over a Russian one of the same loose form.
    for (BaseTable.First(); !BaseTable.Eof(); BaseTable.Next())
        FDeckLooseNames.emplace(LooseName(nameR.AsString()), name.AsString());
    if (BaseTable.BookmarkValid(here))
        BaseTable.GotoBookmark(here);
    BaseTable.FreeBookmark(here);
    FDeckNamesBuilt = true;
}

bool TData::FindCardForDeck(std::string& name, std::string& set, std::string& version)
{
    if (!Ready || !BaseTable.Active())
        return false;
    TBaseIndexGuard index(BaseTable, "NameSort");
    // The exact card, then the card without variant, then the first variant.
    if (BaseTable.FindKey({KeyOf(name), KeyOf(set), KeyOf(version)}))
        return true;
    if (BaseTable.FindKey({KeyOf(name), KeyOf(set), TValue()})) {
        version.clear();
        return true;
    }
    if (BaseTable.FindKey({KeyOf(name), KeyOf(set), TValue("A")})) {
        version = "A";
        return true;
    }
    auto takeCurrent = [&] {
        name = BaseTable.FieldByName("Name").AsString();
        set = BaseTable.FieldByName("Set").AsString();
        version = BaseTable.FieldByName("Version").AsString();
        return true;
    };
    // A variant asked for without a set that has it ("2 Forest (3)"): the first set
    // that has that variant, so the variant is kept.
    if (!version.empty() && BaseTable.FindKey({KeyOf(name)})) {
        for (; !BaseTable.Eof() && BaseTable.FieldByName("Name").AsString() == name; BaseTable.Next())
            if (BaseTable.FieldByName("Version").AsString() == version)
                return takeCurrent();
    }
    // Any set: the card's most recent printing (its first variant there), the one a
    // list without sets most likely means.
    if (BaseTable.FindKey({KeyOf(name)})) {
        TBookmark best = BaseTable.GetBookmark();
        int bestSet = SetIndex(BaseTable.FieldByName("Set").AsString());
        for (BaseTable.Next(); !BaseTable.Eof() && BaseTable.FieldByName("Name").AsString() == name;
             BaseTable.Next()) {
            const int set = SetIndex(BaseTable.FieldByName("Set").AsString());
            if (set > bestSet) {
                bestSet = set;
                BaseTable.FreeBookmark(best);
                best = BaseTable.GetBookmark();
            }
        }
        BaseTable.GotoBookmark(best);
        BaseTable.FreeBookmark(best);
        return takeCurrent();
    }
    // The Russian name, then either name without regard to letter case and blanks,
    // through the index of names (built here once for a whole file).
    TDeckNamesSession session(*this);
    if (!FDeckNamesBuilt)
        BuildDeckNames();
    std::string english;
    if (const auto it = FDeckRussianNames.find(name); it != FDeckRussianNames.end())
        english = it->second;
    else if (const auto loose = FDeckLooseNames.find(LooseName(name)); loose != FDeckLooseNames.end())
        english = loose->second;
    if (english.empty() || english == name)
        return false;
    // The card under its English name, with the set and variant asked for where it has
    // them.
    return FindCardForDeck(english, set, version) && (name = english, true);
}

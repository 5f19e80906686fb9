// The deck: starting a new deck, the list of encyclopedia ids of all its copies and
// the id list file written from it.
#include "data/DataModule.h"
#include "data/DeckFile.h"

#include "Library/Common/FileUtils.h"

#include <algorithm>

namespace {

// An empty text is stored as a field without a value; key searches say so.
TValue DeckKeyValue(const std::string& text)
{
    return text.empty() ? TValue() : TValue(text);
}

// Undoes what a walk over the deck set up, also when the walk fails: the deck's
// current entry and bound controls, and the card base's active index.
class TDeckWalkGuard {
public:
    TDeckWalkGuard(TTable& deck, TTable& base) : FDeck(deck), FBase(base)
    {
        if (FBase.Active()) {
            FBaseIndex = FBase.IndexName();
            FBase.SetIndexName("NameSort");
        }
        FDeck.DisableControls();
        FBookmark = FDeck.GetBookmark();
    }
    ~TDeckWalkGuard()
    {
        try {
            if (FDeck.BookmarkValid(FBookmark))
                FDeck.GotoBookmark(FBookmark);
        } catch (...) {
        }
        FDeck.FreeBookmark(FBookmark);
        FDeck.EnableControls();
        try {
            if (FBase.Active())
                FBase.SetIndexName(FBaseIndex);
        } catch (...) {
        }
    }
    TDeckWalkGuard(const TDeckWalkGuard&) = delete;
    TDeckWalkGuard& operator=(const TDeckWalkGuard&) = delete;

private:
    TTable& FDeck;
    TTable& FBase;
    std::string FBaseIndex;
    TBookmark FBookmark;
};

void PutInt32(std::string& out, int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    out += char(u & 0xFF);
    out += char((u >> 8) & 0xFF);
    out += char((u >> 16) & 0xFF);
    out += char((u >> 24) & 0xFF);
}

} // namespace

void TData::NewDeck()
{
    DeckName.clear();
    DeckNote.clear();
    DeckFileName.clear();
    if (DeckTable.Active()) {
        if (DeckTable.State() != dsBrowse)
            DeckTable.Cancel();
        // All entries at once: the per-entry delete event does not run.
        DeckTable.EmptyDataSet();
    }
    DeckTotal = 0;
    DeckCopies = 0;
    DeckSideTotal = 0;
    DeckSideCopies = 0;
    CountBeforeEdit = 0;
    SideBeforeEdit = false;
    DeckSideEntries = 0;
    DeckFileFormat = TDeckFormat::Mdc;
    DeckModified = false;
}

void TData::ForEachDeckCard(TDeckPart part, const std::function<void(int32_t id, int32_t copies)>& visit)
{
    if (!DeckTable.Active())
        return;
    TDeckWalkGuard guard(DeckTable, BaseTable);
    for (DeckTable.First(); !DeckTable.Eof(); DeckTable.Next()) {
        if (!InDeckPart(DeckTableSide->AsInteger() != 0, part))
            continue;
        const int32_t count = DeckTableCount->AsInteger();
        const std::string name = DeckTableName->AsString();
        const std::string set = DeckTableSet->AsString();
        const std::string version = DeckTableVersion->AsString();
        const bool found = BaseTable.Active()
            && BaseTable.FindKey({DeckKeyValue(name), DeckKeyValue(set), DeckKeyValue(version)});
        if (!found)
            RaiseError(Utf8ToWin1251("Не найдена карта ") + name + " [" + set + "]");
        // An entry with a count below 1 (only a hand-written deck file brings one)
        // has no copies.
        visit(BaseTable.FieldByName("MtgEncID").AsInteger(), std::max<int32_t>(0, count));
    }
}

void TData::CheckDeckCards()
{
    ForEachDeckCard(TDeckPart::Both, [](int32_t, int32_t) {});
}

std::vector<int32_t> TData::DeckEncIDs(TDeckPart part)
{
    std::vector<int32_t> ids;
    const int64_t copies = (part == TDeckPart::Side ? 0 : DeckCopies) + (part == TDeckPart::Main ? 0 : DeckSideCopies);
    if (copies > kMaxDeckIds)
        RaiseError(Utf8ToWin1251("В колоде ") + std::to_string(copies) +
                   Utf8ToWin1251(" карт: список номеров составляется не больше чем для ") +
                   std::to_string(kMaxDeckIds));
    ids.reserve(size_t(copies));
    ForEachDeckCard(part, [&ids](int32_t id, int32_t copies) { ids.insert(ids.end(), size_t(copies), id); });
    return ids;
}

bool TData::DeckEntryIsSide()
{
    return DeckTable.Active() && !DeckTable.IsEmpty() && DeckTableSide->AsInteger() != 0;
}

bool TData::MoveDeckCopyToOtherPart()
{
    if (!DeckTable.Active() || DeckTable.IsEmpty())
        return false;
    if (DeckTable.State() != dsBrowse)
        DeckTable.Post();
    const std::string name = DeckTableName->AsString(), set = DeckTableSet->AsString(),
                      version = DeckTableVersion->AsString(), nameR = DeckTableNameR->AsString();
    const bool side = DeckTableSide->AsInteger() != 0;
    const int32_t count = DeckTableCount->AsInteger();
    DeckTable.DisableControls();
    TBookmark source;
    bool sourceKept = false;
    try {
        if (count <= 1)
            DeckTable.Delete();
        else {
            DeckTable.Edit();
            DeckTableCount->SetAsInteger(count - 1);
            DeckTable.Post();
            source = DeckTable.GetBookmark();
            sourceKept = true;
        }
        // The other part's entry of the card, found by the deck's unique key.
        const std::string order = DeckTable.IndexName();
        DeckTable.SetIndexName("SetSort");
        const bool known = DeckTable.FindKey({TValue(int32_t(side ? 0 : 1)), DeckKeyValue(set), DeckKeyValue(name),
                                              DeckKeyValue(version)});
        TBookmark target = known ? DeckTable.GetBookmark() : TBookmark();
        DeckTable.SetIndexName(order);
        if (known) {
            DeckTable.GotoBookmark(target);
            DeckTable.FreeBookmark(target);
            DeckTable.Edit();
            DeckTableCount->SetAsInteger(std::min<int32_t>(DeckTableCount->AsInteger(), INT32_MAX - 1) + 1);
        } else {
            DeckTable.Append();
            DeckTableName->SetAsString(name);
            DeckTableNameR->SetAsString(nameR);
            DeckTableSet->SetAsString(set);
            DeckTableVersion->SetAsString(version);
            DeckTableCount->SetAsInteger(1);
            DeckTableSide->SetAsInteger(side ? 0 : 1);
        }
        DeckTable.Post();
        // The entry moved from stays current while it has copies, so that each press
        // moves one more.
        if (sourceKept && DeckTable.BookmarkValid(source))
            DeckTable.GotoBookmark(source);
    } catch (...) {
        if (DeckTable.State() != dsBrowse)
            DeckTable.Cancel();
        if (sourceKept)
            DeckTable.FreeBookmark(source);
        DeckTable.EnableControls();
        throw;
    }
    if (sourceKept)
        DeckTable.FreeBookmark(source);
    DeckTable.EnableControls();
    return true;
}

void TData::SaveDeckEncIDs(const std::string& fileName, TDeckPart part)
{
    const std::vector<int32_t> ids = DeckEncIDs(part);
    std::string bytes;
    bytes.reserve(4 * (ids.size() + 2));
    PutInt32(bytes, int32_t(ids.size()));
    for (int32_t id : ids)
        PutInt32(bytes, id);
    PutInt32(bytes, 0);

    WriteFileReplacing(fileName, bytes);
}

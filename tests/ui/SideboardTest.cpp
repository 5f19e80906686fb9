// The deck's sideboard in the main window: its heading row and count, moving a copy
// between the parts, adding to the part being worked on; the statistics' verdict; the
// last decks in "Файл".
#include "MainFormTestSupport.h"

#include "data/Settings.h"
#include "ui/DataGrid.h"
#include "ui/Statistic.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>

namespace {

class SideboardTest : public MainFormTest {
protected:
    void Add(const char* name, int copies = 1)
    {
        SelectCard(name);
        for (int i = 0; i < copies; ++i)
            Form->AddCardToDeck();
    }
    std::vector<std::string> Parts()
    {
        std::vector<std::string> out;
        TBookmark here = Deck().GetBookmark();
        for (Deck().First(); !Deck().Eof(); Deck().Next())
            out.push_back(std::string(DataModule->DeckTableSide->AsInteger() ? "SB " : "") + std::to_string(DeckCount())
                          + " " + DeckName());
        if (Deck().BookmarkValid(here))
            Deck().GotoBookmark(here);
        Deck().FreeBookmark(here);
        return out;
    }
    static void WriteFile(const QString& path, const std::string& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
};

} // namespace

TEST_F(SideboardTest, CopiesMoveToTheSideboardUnderItsHeading)
{
    Add("Shock", 3);
    Add("Counterspell", 2);
    Form->DeckGrid->setFocus();
    // Ctrl+B moves one copy of the current entry (Counterspell) to the sideboard.
    Key(Form->DeckGrid, Qt::Key_B, Qt::ControlModifier);
    Key(Form->DeckGrid, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Parts(), (std::vector<std::string>{"3 Shock", "SB 2 Counterspell"}));
    EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join("\n").toStdString();
    EXPECT_EQ(Form->DeckCardCountLabel->text(), Q("Число карт: 3 + 2"));
    // The sideboard's first row carries its heading: twice as high.
    EXPECT_EQ(Form->DeckGrid->HeadingRow(), 1);
    EXPECT_EQ(Form->DeckGrid->rowHeight(1), 2 * Form->DeckGrid->rowHeight(0));
    // The sideboard entry is current (the main one is gone): cards from the list go to
    // the sideboard now.
    EXPECT_TRUE(DataModule->DeckEntryIsSide());
    Add("Shock");
    EXPECT_EQ(Parts(), (std::vector<std::string>{"3 Shock", "SB 2 Counterspell", "SB 1 Shock"}));
    EXPECT_EQ(Form->DeckCardCountLabel->text(), Q("Число карт: 3 + 3"));
    // The popup item says where the copy goes, and takes it back.
    emit Form->DeckPopupMenu->aboutToShow();
    EXPECT_EQ(Form->miMoveDeckPart->text(), Q("В &основную колоду"));
    Form->miMoveDeckPart->trigger();
    EXPECT_EQ(Parts(), (std::vector<std::string>{"4 Shock", "SB 2 Counterspell"}));
    // An entry moves up and down within its part only.
    Deck().Last();
    Key(Form->DeckGrid, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Parts(), (std::vector<std::string>{"4 Shock", "SB 2 Counterspell"}));
    // The whole sideboard back: no heading.
    Deck().Last();
    Key(Form->DeckGrid, Qt::Key_B, Qt::ControlModifier);
    Key(Form->DeckGrid, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Form->DeckGrid->HeadingRow(), -1);
    EXPECT_EQ(Form->DeckCardCountLabel->text(), Q("Число карт: 6"));
    EXPECT_EQ(Form->DeckGrid->rowHeight(1), Form->DeckGrid->rowHeight(0));
}

TEST_F(SideboardTest, TheStatisticsCountTheMainDeckAndTellTheVerdict)
{
    WriteFile(Folder.File("decks/check.txt"), "4 Necropotence\n5 Dark Ritual\n40 Swamp\n\nSideboard\n3 Duress\n");
    Form->OpenDeckFile(Folder.File("decks/check.txt"));
    ASSERT_EQ(DataModule->DeckTotal, 49);
    ASSERT_EQ(DataModule->DeckSideTotal, 3);
    CreateStatisticForm(*Form);
    ASSERT_NE(StatisticForm.data(), nullptr);
    StatisticForm->FormShow();
    EXPECT_EQ(StatisticForm->Counters[TStatisticForm::cTotal], 49);
    EXPECT_EQ(StatisticForm->SideCount, 3);
    EXPECT_EQ(StatisticForm->VerdictLabel->text(),
              Q("Сайдборд: 3\nКолода недопустима в формате Premodern:\nМеньше 60 карт в колоде: 49\n"
                "Запрещенная карта: Necropotence\nБольше 4 копий: Dark Ritual (5)"));
    EXPECT_NE(StatisticForm->VerdictLabel->toolTip().indexOf(Q("2026-04-16")), -1);
    // Every line of the verdict shows.
    EXPECT_GE(StatisticForm->VerdictLabel->height(),
              StatisticForm->VerdictLabel->heightForWidth(StatisticForm->VerdictLabel->width()));
    DestroyStatisticForm();
}

TEST_F(SideboardTest, TheLastDecksAreInTheFileMenu)
{
    WriteFile(Folder.File("decks/a.mdc"), "  4 [7E] Shock\r\n");
    WriteFile(Folder.File("decks/b & c.txt"), "2 Counterspell\n");
    Form->OpenDeckFile(Folder.File("decks/a.mdc"));
    Form->OpenDeckFile(Folder.File("decks/b & c.txt"));
    Form->OpenDeckFile(Folder.File("decks/a.mdc")); // once, first
    emit Form->FileMenu->aboutToShow();
    QStringList texts;
    for (QAction* a : Form->FileMenu->actions())
        if (a->objectName().startsWith(Q("RecentDeck")))
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{Q("&1 a.mdc"), Q("&2 b && c.txt")}));
    // Kept in the settings.
    EXPECT_EQ(RecentDeckFiles.size(), 2u);
    // A deck that is gone leaves the list with a message; the open deck stays.
    QFile::remove(Folder.File("decks/b & c.txt"));
    Form->RecentDeckActions[1]->trigger();
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_NE(Dialogs.Messages[0].indexOf(Q("больше нет")), -1);
    EXPECT_EQ(RecentDeckFiles.size(), 1u);
    EXPECT_EQ(DeckLines(), (std::vector<std::string>{"4 Shock [7E]"}));
    // Eight at most.
    for (int i = 0; i < 10; ++i) {
        const QString f = Folder.File(Q("decks/d%1.mdc").arg(i));
        WriteFile(f, "  1 [7E] Shock\r\n");
        Form->OpenDeckFile(f);
    }
    EXPECT_EQ(RecentDeckFiles.size(), kMaxRecentDecks);
    emit Form->FileMenu->aboutToShow();
    EXPECT_EQ(Form->RecentDeckActions.front()->text(), Q("&1 d9.mdc"));
    EXPECT_EQ(Form->RecentDeckActions[7]->text(), Q("&8 d2.mdc"));
}

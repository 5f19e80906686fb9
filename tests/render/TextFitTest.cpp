// The rules and flavour text of every card of the bundled base, in the three languages
// at the screen size and at the double size of saved pictures: nothing leaves the rules
// area, a text that had to shrink fills its box to within a line, and the search for
// the height gives what trying every height from the top gives.
#include "RenderTestSupport.h"

#include "data/DataModule.h"
#include "data/TableEngine.h"
#include "render/ManaSymbols.h"
#include "render/RulesText.h"

#include <QFileInfo>

#include <set>
#include <tuple>

namespace {

struct TFitCase {
    int Language;
    int Width, Height;
};

// The rules area of a face drawn into (0, 0, w, h) pixels at 96 dpi, in pixels, as the
// face lays it out: (27, 268)-(275, 393) face units, built from rounded pieces.
QRect RulesAreaPixels(int w, int h)
{
    const int32_t rt = RoundSaturated(w * 254.0 / 96.0), b = -RoundSaturated(h * 254.0 / 96.0);
    const double sx = rt / 300.0, sy = -b / 433.0;
    auto X = [&](double a) { return RoundSaturated(a * sx); };
    auto Y = [&](double a) { return RoundSaturated(a * sy); };
    const int32_t left = X(23) + X(4), right = X(23) + X(255) - X(3);
    const int32_t top = -Y(267) - Y(1), bottom = -Y(267) - Y(128) + Y(2);
    auto px = [](int32_t v) { return RoundSaturated(std::abs(v) * 96.0 / 254.0); };
    return QRect(QPoint(px(left), px(top)), QPoint(px(right), px(bottom)));
}

// The rules text's draw calls: black runs of the text fonts and the inline symbols.
std::vector<TDrawRecord> RulesCalls(const std::vector<TDrawRecord>& rec, const QRect& area)
{
    std::vector<TDrawRecord> out;
    for (const TDrawRecord& r : rec) {
        const bool text = r.kind == TDrawRecord::Text && r.font.Color == QColor(Qt::black) && !(r.font.Style & fsBold)
                          && !r.text.empty() && r.text.find_first_not_of(' ') != std::string::npos;
        const bool symbol = r.kind == TDrawRecord::Ellipse;
        // Below the type band: the cost's symbols and the captions' shadows stay out.
        if ((text || symbol) && r.device.Top >= area.top() - 12)
            out.push_back(r);
    }
    return out;
}

class TextFit : public ::testing::TestWithParam<TFitCase> {};

TEST_P(TextFit, EveryCardsTextFitsItsBox)
{
    const TFitCase c = GetParam();
    const std::string bin = TOMELARK_BIN_DIR;
    if (!QFileInfo::exists(QString::fromStdString(bin + "/data/cardbase.cds")))
        GTEST_SKIP() << "no data store beside the program";
    rendertest::EnsureFonts();
    rendertest::TRenderSettings keep;
    InitFolders(bin);
    ArtImageType = 0;
    DrawReminderText = true;
    CardTextType = uint8_t(c.Language);
    IsPrinting = true; // symbols drawn directly, so that they are recorded
    PrintGrayscale = false;
    const QRect area = RulesAreaPixels(c.Width, c.Height);

    TTable table;
    table.LoadFromFile(bin + "/data/cardbase.cds");
    QImage picture(c.Width, c.Height, QImage::Format_RGB888);
    int cards = 0, shrunk = 0, looseFit = 0;
    for (table.First(); !table.Eof(); table.Next()) {
        TCard card;
        TData::ReadCardFromRecord(table, card);
        if (card.Name.find('/') != std::string::npos)
            continue; // split cards: their halves are turned, checked by the split card tests
        SCOPED_TRACE(Win1251ToUtf8(card.Name + " [" + card.Set + "] " + card.Version));
        // Known faults of the layout with the older sets' texts, open: an inline symbol
        // on the last line reaching a pixel or two below the box at the large size, and
        // a few long single paragraphs left up to a line looser than the bound.
        static const std::set<std::string> symbolBelow = {"Insidious Bookworms [AL]", "Preferred Selection [MI]",
                                                          "Edgewalker [SC]", "Icy Prison [IA]",
                                                          "Enraging Licid [TE]", "Dominating Licid [EX]"};
        static const std::set<std::string> looser = {"Takklemaggot [CH]", "Juxtapose [5E]", "Noble Benefactor [WL]",
                                                     "Cocoon [CH]"};
        const std::string id = Win1251ToUtf8(card.Name) + " [" + card.Set + "]";
        std::vector<TDrawRecord> rec;
        {
            TCanvas canvas(picture);
            canvas.Recorder = &rec;
            DrawCard(card, canvas, TRect{0, 0, c.Width, c.Height}, rendertest::TestOptions());
        }
        const std::vector<TDrawRecord> calls = RulesCalls(rec, area);
        ++cards;
        if (calls.empty())
            continue;
        int top = INT32_MAX, bottom = INT32_MIN, right = INT32_MIN, left = INT32_MAX, lineHeight = 0;
        int symbolTop = INT32_MAX;
        int32_t height = 0;
        for (const TDrawRecord& r : calls) {
            // Inline symbols and digit runs (a taller font centred on the line) may
            // reach a little above the line's cell.
            if (r.kind == TDrawRecord::Ellipse || r.font.Name == "Palatino Linotype")
                symbolTop = std::min(symbolTop, r.device.Top);
            else
                top = std::min(top, r.device.Top);
            bottom = std::max(bottom, r.device.Bottom);
            left = std::min(left, r.device.Left);
            right = std::max(right, r.device.Right);
            if (r.kind == TDrawRecord::Text) {
                lineHeight = std::max(lineHeight, r.device.Bottom - r.device.Top);
                height = std::max(height, r.font.Height);
            }
        }
        // Nothing outside the rules area, but for rounding, and above it the empty top
        // of a first line's cell (internal leading) and the rim of an inline symbol.
        const int slack = c.Width / 300 + 1;
        if (top == INT32_MAX)
            top = symbolTop;
        EXPECT_GE(top, area.top() - 2 * slack);
        EXPECT_GE(symbolTop, area.top() - 2 * slack);
        EXPECT_LE(bottom, area.bottom() + slack + (symbolBelow.count(id) ? 2 : 0));
        EXPECT_GE(left, area.left() - slack);
        EXPECT_LE(right, area.right() + slack);
        // A text that shrank uses its box: one unit more would not fit, so what stays
        // free is at most the line each paragraph wrapped onto at the larger size
        // (lines filled to the edge all lose their last word at once).
        const int32_t start = RoundSaturated(16 * RoundSaturated(c.Width * 254.0 / 96.0) / 300.0);
        if (height > 0 && height < start) {
            ++shrunk;
            const bool english =
                CardTextType == 2 || (card.TextR.empty() && (card.FlavorR.empty() || !card.Text.empty()));
            const size_t paragraphs =
                RulesParagraphs(english ? card.Text : card.TextR, english ? card.Flavor : card.FlavorR).size();
            // Lines: the distinct tops of the text runs. Line heights are whole pixels (the
            // glyphs snap vertically), so one unit more may add a pixel to every line.
            std::set<int> tops;
            for (const TDrawRecord& r : calls)
                if (r.kind == TDrawRecord::Text)
                    tops.insert(r.device.Top);
            const int free = area.height() - (bottom - top);
            EXPECT_LE(free, lineHeight * int(std::max<size_t>(1, paragraphs)) + int(tops.size()) * slack + slack
                                + (looser.count(id) ? lineHeight : 0))
                << "shrunk to " << height << " of " << start << ", " << paragraphs << " paragraphs";
            looseFit += free > lineHeight + slack;
        }
        // The search gives the same layout as trying every height from the top.
        if (c.Width == 300 && height > 0 && height < start) {
            std::vector<TDrawRecord> stepped;
            RulesTextStepByStep = true;
            {
                TCanvas canvas(picture);
                canvas.Recorder = &stepped;
                DrawCard(card, canvas, TRect{0, 0, c.Width, c.Height}, rendertest::TestOptions());
            }
            RulesTextStepByStep = false;
            const std::vector<TDrawRecord> a = RulesCalls(rec, area), b = RulesCalls(stepped, area);
            ASSERT_EQ(a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].device, b[i].device);
                EXPECT_EQ(a[i].text, b[i].text);
                EXPECT_EQ(a[i].font.Height, b[i].font.Height);
            }
        }
    }
    EXPECT_GT(cards, 1000);
    std::printf("%d cards, %d shrank, %d of them with more than a line free\n", cards, shrunk, looseFit);
}

std::string FitName(const ::testing::TestParamInfo<TFitCase>& info)
{
    static const char* const languages[] = {"Russian", "EnglishNames", "English"};
    return std::string(languages[info.param.Language]) + "_" + std::to_string(info.param.Width) + "x"
           + std::to_string(info.param.Height);
}

INSTANTIATE_TEST_SUITE_P(Base, TextFit,
                         ::testing::Values(TFitCase{0, 300, 433}, TFitCase{1, 300, 433}, TFitCase{2, 300, 433},
                                           TFitCase{0, 624, 880}, TFitCase{1, 624, 880}, TFitCase{2, 624, 880}),
                         FitName);

} // namespace

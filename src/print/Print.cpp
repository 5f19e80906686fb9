#include "print/Print.h"

#include "data/DeckFile.h"

#include "Library/Common/FileUtils.h"
#include "Library/Common/ImageCodecs.h"
#include "Library/Common/ImageUtils.h"
#include "data/DataModule.h"
#include "data/Settings.h"
#include "render/Canvas.h"
#include "render/CardView.h"

#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

namespace {

// Cell and card picture sizes, 0.1 mm: printer normal and reduced. Page bitmaps take
// the printer's card picture 1 mm larger, and the cell of the same size.
struct TCellSizes {
    int32_t CellWidth, CellHeight, CardWidth, CardHeight;
};
constexpr TCellSizes kPrinterNormal{620, 870, 570, 810};
constexpr TCellSizes kPrinterReduced{576, 894, 556, 784};

constexpr int kBitmapDpi = 300;

std::string W(const char* utf8)
{
    return Utf8ToWin1251(utf8);
}

// The first error of the completion's steps is kept; every step still runs.
template <class F>
void CompletionStep(std::exception_ptr& error, F&& step) noexcept
{
    try {
        step();
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
}

// Moves the deck to its next row that takes slots (a count of at least 1); false
// past the last row.
bool SkipEmptyRows(TData& data)
{
    TTable& deck = data.DeckTable;
    while (!deck.Eof() && data.DeckTableCount->AsInteger() < 1)
        deck.Next();
    return !deck.Eof();
}

// The entries of the part with at least one copy, in deck order, taken in one locked
// walk that gives the deck's current entry and its grids back at its end.
std::vector<std::pair<TCardKey, int32_t>> DeckEntries(TData& data, TDeckPart part)
{
    TTable& deck = data.DeckTable;
    std::vector<std::pair<TCardKey, int32_t>> entries;
    data.LockDataSet(deck);
    try {
        for (deck.First(); SkipEmptyRows(data); deck.Next())
            if (InDeckPart(data.DeckTableSide->AsInteger() != 0, part))
                entries.emplace_back(data.GetCardKey(deck), data.DeckTableCount->AsInteger());
    } catch (...) {
        data.UnlockDataSet(deck);
        throw;
    }
    data.UnlockDataSet(deck);
    return entries;
}

} // namespace

std::string DeckJobTitle(const TData& data)
{
    const std::string firstName = data.DeckName.substr(0, data.DeckName.find('\r'));
    if (!TrimDeckText(firstName).empty())
        return TrimDeckText(firstName);
    if (!data.DeckFileName.empty()) {
        std::string file = data.DeckFileName.substr(data.DeckFileName.find_last_of('/') + 1);
        const size_t dot = file.find_last_of('.');
        if (dot != std::string::npos && dot > 0)
            file.erase(dot);
        return Utf8ToWin1251(file);
    }
    return W("Колода");
}

int32_t BitmapPixels(int32_t tenthsOfMm)
{
    return RoundSaturated(double(tenthsOfMm) * kBitmapDpi / 254.0);
}

TPrinterPage PrinterPageOf(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    const QRectF area = layout.paintRect(QPageLayout::Millimeter);
    TPrinterPage page;
    page.PaperWidthMm = RoundSaturated(paper.width());
    page.PaperHeightMm = RoundSaturated(paper.height());
    // Rounded down: a cell is never placed past what the printer can reach. The small
    // addition keeps 200.0 mm from becoming 1999 through the unit conversion.
    page.AreaWidth = std::max(0, int32_t(std::floor(area.width() * 10.0 + 1e-6)));
    page.AreaHeight = std::max(0, int32_t(std::floor(area.height() * 10.0 + 1e-6)));
    return page;
}

void PreparePrinter(QPrinter& printer)
{
    printer.setFullPage(false);
    printer.setResolution(kPrinterDpi);
    // The grey version is the program's own (PrintGrayscale); a queue that defaults
    // to greyscale would otherwise turn every colour print grey.
    printer.setColorMode(QPrinter::Color);
}

void MakePdfPrinter(QPrinter& printer, double paperWidthMm, double paperHeightMm)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    const bool landscape = paperWidthMm > paperHeightMm;
    const QSizeF portrait(std::min(paperWidthMm, paperHeightMm), std::max(paperWidthMm, paperHeightMm));
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    printer.setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
    PreparePrinter(printer);
}

// ---------------------------------------------------------------------------------------
// Layout.

TData& TPrintRun::DeckModule() const
{
    TData* data = DeckData ? DeckData : Data;
    if (!data)
        throw EError(W("Колода недоступна"));
    return *data;
}

void TPrintRun::UpdateLayout()
{
    const TData* data = DeckData ? DeckData : Data;
    const int64_t copies = !data ? 0
                           : (Part == TDeckPart::Side ? 0 : int64_t(data->DeckTotal))
                                 + (Part == TDeckPart::Main ? 0 : int64_t(data->DeckSideTotal));
    const int32_t total = int32_t(std::min<int64_t>(copies, INT32_MAX));

    const TCellSizes& sizes = PrintForPlayCard ? kPrinterReduced : kPrinterNormal;
    CellWidth = sizes.CellWidth;
    CellHeight = sizes.CellHeight;
    CardWidth = sizes.CardWidth;
    CardHeight = sizes.CardHeight;

    if (ToBitmapFiles) {
        CardWidth += 10;
        CardHeight += 10;
        CellWidth = CardWidth;
        CellHeight = CardHeight;
        BmpColumns = 5;
        BmpRows = 5;
        AreaWidth = CellWidth * BmpColumns;
        AreaHeight = CellHeight * BmpRows;
        PaperWidthMm = AreaWidth / 10;
        PaperHeightMm = AreaHeight / 10;
    } else {
        const TPrinterPage page = Printer ? PrinterPageOf(*Printer) : TPrinterPage{};
        PaperWidthMm = page.PaperWidthMm;
        PaperHeightMm = page.PaperHeightMm;
        AreaWidth = page.AreaWidth;
        AreaHeight = page.AreaHeight;
    }

    Columns = AreaWidth / CellWidth;
    Rows = AreaHeight / CellHeight;
    FirstPage = 1;
    // Not even one cell on a page: no page count, and nothing to divide by.
    LastPage = CardsPerPage() > 0 ? (total - 1) / CardsPerPage() + 1 : 0;
    Refresh();
}

void TPrintRun::Refresh()
{
    if (OnRefresh)
        OnRefresh();
    else
        SetRange(RangeStart, RangeEnd);
}

void TPrintRun::SetRange(int32_t start, int32_t end)
{
    // "From 5 to 2" means pages 2 to 5.
    if (start > end)
        std::swap(start, end);
    RangeStart = Median3(start, FirstPage, LastPage);
    RangeEnd = Median3(end, RangeStart, LastPage);
}

std::string TPrintRun::PaperSizeText() const
{
    return std::to_string(PaperWidthMm) + W(" мм / ") + std::to_string(PaperHeightMm) + W(" мм");
}

TPrintRun::TSlotPlace TPrintRun::SlotPlace(int32_t slot) const
{
    int32_t cw, ch, kw, kh;
    if (ToBitmapFiles) {
        cw = BitmapPixels(CellWidth);
        ch = BitmapPixels(CellHeight);
        kw = BitmapPixels(CardWidth);
        kh = BitmapPixels(CardHeight);
    } else {
        cw = CellWidth;
        ch = -CellHeight;
        kw = CardWidth;
        kh = -CardHeight;
    }
    const int32_t columns = std::max(1, Columns);
    const int32_t x = (slot % columns) * cw;
    const int32_t y = (slot / columns) * ch;
    // Divisions truncate toward zero, also for the printer's negative heights.
    const int32_t left = x + (cw - kw) / 2;
    const int32_t top = y + (ch - kh) / 2;
    return TSlotPlace{TRect{x, y, x + cw, y + ch}, TRect{left, top, left + kw, top + kh}};
}

// ---------------------------------------------------------------------------------------
// Page bitmap files.

std::string TPrintRun::PageFolder() const
{
    if (!BitmapFolder.empty())
        return BitmapFolder.back() == '/' ? BitmapFolder : BitmapFolder + "/";
    return UserDir + "preprint/";
}

std::string TPrintRun::PageFileName(int page) const
{
    return PageFolder() + "page" + std::to_string(page) + ".bmp";
}

std::string TPrintRun::EndMessage() const
{
    // Paths are native text; the message is Windows-1251.
    return W("Изображения карт были сохранены в файлах:") + "\n\r" + Utf8ToWin1251(PageFolder())
           + "page*.bmp" + "\n\r" + W("где * - № страницы");
}

bool TPrintRun::PrintAbortProc() const
{
    return Printer && Printer->printerState() != QPrinter::Aborted;
}

// ---------------------------------------------------------------------------------------
// The run.

std::vector<TPrintCard> TPrintRun::DeckPrintCards()
{
    TData& data = DeckModule();
    TTable& deck = data.DeckTable;
    std::vector<TPrintCard> cards;
    data.LockDataSet(deck);
    try {
        for (deck.First(); SkipEmptyRows(data); deck.Next()) {
            if (!InDeckPart(data.DeckTableSide->AsInteger() != 0, Part))
                continue;
            const TCardKey key = data.GetCardKey(deck);
            const int32_t copies = data.DeckTableCount->AsInteger();
            if (!data.LocateCard(key.Name, key.Set, key.Version))
                throw EError(W("Не найдена карта ") + key.Name + " [" + key.Set + "]");
            TPrintCard card;
            data.ReadCard(card.Card);
            card.Copies = copies;
            cards.push_back(std::move(card));
        }
    } catch (...) {
        data.UnlockDataSet(deck);
        throw;
    }
    data.UnlockDataSet(deck);
    return cards;
}

// ---------------------------------------------------------------------------------------
// Where the pages go: page bitmaps saved one by one, or a printer's document (a PDF file
// put in place only when the job ends well). The slot walk of PrintCards draws into
// the sink's canvas and tells it when a page is full and when the run ends.

namespace {

class TPageSink {
public:
    virtual ~TPageSink() = default;
    // The canvas of the page being drawn (a printer's document begins at its first
    // card: a job that would draw none never starts, so no blank sheet comes out).
    virtual TCanvas& PageCanvas() = 0;
    // Page `page` is full; the next one begins.
    virtual void NextPage(int32_t page) = 0;
    // False once the job has been aborted.
    virtual bool GoOn() { return true; }
    // How far in from a cell's far edges its frame runs (device units).
    virtual int32_t FrameInset() const = 0;
    // The run ends (`page` the last one begun); every step runs, errors into `error`.
    virtual void Finish(std::exception_ptr& error, bool anyUsed, bool pageUsed, int32_t page) = 0;
};

class TBitmapPages : public TPageSink {
public:
    explicit TBitmapPages(TPrintRun& run) : FRun(run)
    {
        FSheet = QImage(BitmapPixels(run.CellWidth) * run.BmpColumns, BitmapPixels(run.CellHeight) * run.BmpRows,
                        kBitmap24Format);
        if (FSheet.isNull())
            throw EError(W("Недостаточно памяти для страницы"));
        const int dotsPerMeter = RoundSaturated(kBitmapDpi / 0.0254);
        FSheet.setDotsPerMeterX(dotsPerMeter);
        FSheet.setDotsPerMeterY(dotsPerMeter);
        FCanvas = std::make_unique<TCanvas>(FSheet, kBitmapDpi, kBitmapDpi);
        PaintWhite();
    }
    TCanvas& PageCanvas() override { return *FCanvas; }
    void NextPage(int32_t page) override
    {
        Save(page);
        PaintWhite();
    }
    int32_t FrameInset() const override { return 1; }
    void Finish(std::exception_ptr& error, bool anyUsed, bool pageUsed, int32_t page) override
    {
        CompletionStep(error, [&] {
            if (anyUsed && pageUsed)
                Save(page);
        });
        // The message tells where the pages are: not after a run that failed.
        CompletionStep(error, [&] {
            if (anyUsed && !error && FRun.Feedback)
                FRun.Feedback->Message(FRun.EndMessage());
        });
        FCanvas.reset();
        FSheet = QImage();
    }

private:
    // A blank page: white brush and pen over the whole picture, through the canvas
    // that draws on it.
    void PaintWhite()
    {
        FCanvas->BrushClear = false;
        FCanvas->BrushColor = Qt::white;
        FCanvas->PenColor = Qt::white;
        FCanvas->FillRect(TRect{0, 0, FSheet.width(), FSheet.height()});
    }
    void Save(int32_t page)
    {
        std::error_code ec;
        std::filesystem::create_directories(FRun.PageFolder(), ec);
        const std::string path = FRun.PageFileName(page);
        const QByteArray bytes = EncodeBmp(FSheet);
        WriteFileReplacing(path, std::string_view(bytes.constData(), size_t(bytes.size())));
        FRun.SavedFiles.push_back(path);
    }

    TPrintRun& FRun;
    QImage FSheet;
    std::unique_ptr<TCanvas> FCanvas;
};

class TPrinterPages : public TPageSink {
public:
    TPrinterPages(TPrintRun& run, const std::string& title) : FRun(run)
    {
        if (!run.Printer)
            throw EError(W("Принтер не выбран"));
        FPrinter = run.Printer;
        if (FPrinter->printerState() == QPrinter::Active)
            FPrinter->abort();
        // The job carries the deck's name (the queue and the printer's panel show it).
        FPrinter->setDocName(Win1251ToQString(title));
        // A PDF file is written beside its target and put in place only when the job
        // ends well, so a failed or empty job leaves no file, and an older file stays.
        if (FPrinter->outputFormat() == QPrinter::PdfFormat) {
            FPdfTarget = FPrinter->outputFileName();
            if (FPdfTarget.isEmpty())
                throw EError(W("Не задан файл PDF"));
            FPdfFile.emplace(QFile::encodeName(FPdfTarget).toStdString());
            FPrinter->setOutputFileName(QFile::decodeName(FPdfFile->TempPath().c_str()));
        }
    }
    ~TPrinterPages() override { Restore(); }
    TCanvas& PageCanvas() override
    {
        if (!FCanvas) {
            FCanvas = std::make_unique<TCanvas>(*FPrinter, FPrinter->resolution(), FPrinter->resolution());
            if (!FCanvas->Painter().isActive()) {
                FCanvas.reset();
                throw EError(W("Не удалось начать печать на принтере ") + QStringToWin1251(FPrinter->printerName()));
            }
            FCanvas->SetMapMode(TMapMode::Metric);
        }
        return *FCanvas;
    }
    void NextPage(int32_t) override
    {
        if (!FPrinter->newPage())
            throw EError(W("Не удалось начать новую страницу на принтере"));
    }
    bool GoOn() override { return FRun.PrintAbortProc(); }
    int32_t FrameInset() const override { return 0; }
    void Finish(std::exception_ptr& error, bool anyUsed, bool, int32_t) override
    {
        CompletionStep(error, [&] {
            const bool aborted = FPrinter->printerState() == QPrinter::Aborted;
            if (FCanvas && anyUsed && !aborted) {
                FCanvas->Painter().end();
                FCanvas.reset();
                if (FPrinter->printerState() == QPrinter::Error)
                    throw EError(W("Ошибка печати на принтере ") + QStringToWin1251(FPrinter->printerName()));
                if (FPdfFile)
                    FPdfFile->Commit();
            } else if (FCanvas) {
                // The job was cancelled: no sheet comes out.
                FPrinter->abort();
                FCanvas.reset();
            }
        });
        FCanvas.reset();
        Restore();
    }

private:
    void Restore()
    {
        if (FPdfFile) {
            FPrinter->setOutputFileName(FPdfTarget);
            FPdfFile.reset(); // removes the temporary file unless it was put in place
        }
    }

    TPrintRun& FRun;
    QPrinter* FPrinter = nullptr;
    std::unique_ptr<TCanvas> FCanvas;
    std::optional<TReplacingFile> FPdfFile;
    QString FPdfTarget;
};

} // namespace

void TPrintRun::PrintCards()
{
    TData& data = DeckModule();
    TTable& deck = data.DeckTable;
    // 1. Nothing to print.
    if (!deck.Active() || deck.RecordCount() == 0)
        return;
    // Refusals before any output: a page without room for one card, a card that the
    // card base does not have (its proxy would show whatever record the base stands on).
    if (CardsPerPage() <= 0)
        throw EError(W("Карта не помещается на странице"));
    std::vector<TPrintCard> cards;
    if (PrintBackSides) {
        // Every copy as the card back: the deck's counts, no card read.
        for (const auto& [key, copies] : DeckEntries(data, Part))
            cards.push_back(TPrintCard{TCard{}, copies});
    } else {
        cards = DeckPrintCards();
    }
    PrintCards(cards, DeckJobTitle(data));
}

void TPrintRun::PrintCards(const std::vector<TPrintCard>& cards, const std::string& title)
{
    const int32_t perPage = CardsPerPage();
    if (perPage <= 0)
        throw EError(W("Карта не помещается на странице"));

    // 2. The pages to print.
    const int32_t first = SelectPages ? RangeStart : FirstPage;
    const int32_t last = SelectPages ? RangeEnd : LastPage;
    SavedFiles.clear();

    // 3. The output: page bitmaps or a printer's document.
    std::unique_ptr<TPageSink> sink;
    if (ToBitmapFiles)
        sink = std::make_unique<TBitmapPages>(*this);
    else
        sink = std::make_unique<TPrinterPages>(*this, title);

    // What the cards are drawn with: the settings' language and reminders, for paper,
    // in grey when the run prints grey.
    const TDrawOptions options = PrintDrawOptions(PrintGrayscale);

    // 4. From here on the completion runs in every case.
    IsPrinting = true;
    if (Feedback)
        Feedback->Busy(true);
    std::exception_ptr error;
    bool anyUsed = false;
    bool pageUsed = false;
    int32_t page = 1;

    try {
        // 5. The job's cards, read from the deck once before (the deck's grid goes on
        // showing the deck while the pages are drawn).
        const std::vector<TPrintCard>& entries = cards;
        size_t entry = 0;
        int32_t slot = 0;
        int32_t copies = entries.empty() ? 0 : entries[0].Copies;

        // 6. One slot a step; each slot's place on the output is SlotPlace's.
        while (entry < entries.size()) {
            if (slot == perPage) {
                // The rest of the deck lies beyond the range: no page is begun for it.
                if (page >= last)
                    break;
                if (pageUsed)
                    sink->NextPage(page);
                slot = 0;
                ++page;
                pageUsed = false;
            }
            if (IsBetween(page, first, last)) {
                if (!sink->GoOn())
                    break;
                TCanvas& canvas = sink->PageCanvas();
                if (Feedback)
                    Feedback->Status(W("Идет печать страницы ") + std::to_string(page - first + 1) + W(" из ")
                                     + std::to_string(last - first + 1));
                const TSlotPlace place = SlotPlace(slot);
                DrawCard(entries[entry].Card, canvas, place.Card, options);

                // The cutting frame, one logical unit wide. On a page bitmap it lies on
                // the cell's own outermost pixels: along the cell's far edges it would
                // fall on the next cell, and for the last column and row off the page.
                const TRect& c = place.Cell;
                const int32_t inner = sink->FrameInset();
                canvas.PenColor = Qt::black;
                canvas.PenWidth = 1;
                canvas.BrushClear = true;
                canvas.Polygon({TPoint{c.Left, c.Top}, TPoint{c.Right - inner, c.Top},
                                TPoint{c.Right - inner, c.Bottom - inner}, TPoint{c.Left, c.Bottom - inner}});
                canvas.BrushClear = false;
                pageUsed = true;
                anyUsed = true;
            }
            ++slot;
            if (--copies <= 0 && ++entry < entries.size())
                copies = entries[entry].Copies;
        }
    } catch (...) {
        error = std::current_exception();
    }

    // 7. Completion.
    sink->Finish(error, anyUsed, pageUsed, page);
    sink.reset();
    CompletionStep(error, [&] {
        if (Feedback)
            Feedback->Status(W("Печать завершена"));
    });
    CompletionStep(error, [&] {
        if (Feedback)
            Feedback->Busy(false);
    });
    IsPrinting = false;
    if (error)
        std::rethrow_exception(error);
}

// The deck reader on any bytes, under each file name extension it knows, and the
// written forms of whatever it read. The first byte chooses the file name: a seed of
// a format starts with the number of its extension below (0 .mdc, 1 .txt, 2 .cod,
// 3 .dek, 4 .dck, 5 .mwDeck, 6 .csv), so that every reader is reached from a seed.
#include "FuzzSupport.h"
#include "data/DeckFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const names[] = {"deck.mdc", "deck.txt", "deck.cod", "deck.dek",
                                        "deck.dck", "deck.mwDeck", "deck.csv", "deck"};
    const char* name = names[data[0] % 8];
    try {
        const TDeckContent deck = ReadDeckContent(fuzz::Bytes(data + 1, size - 1), name);
        for (const TDeckFormatInfo& f : DeckFormatTable())
            if (f.Writable)
                (void)WriteDeckContent(deck, f.Format);
    } catch (const EDeckFormatError&) {
    }
    return 0;
}

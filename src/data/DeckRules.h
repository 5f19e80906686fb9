#pragma once
// The rules of the format the program's cards are played in (Premodern: the 34 sets
// of 1995 to 2003), read from the data store, and the verdict on a deck.
#include "data/DeckFormats.h"

#include <set>
#include <string>
#include <vector>

struct TFormatRules {
    std::string Format;       // "Premodern"
    std::string BannedTaken;  // when the banned list was taken ("2026-04-16")
    std::string BannedSource; // where from (UTF-8)
    int MainDeckMin = 60;
    int SideboardMax = 15;
    int CopiesMax = 4;
    std::set<std::string> BasicLands; // English names, exempt from CopiesMax
    std::set<std::string> Banned;     // English names
};

// Reads the rules file (JSON, assets/formats/premodern.json); Exception naming the file
// when it cannot be read or lacks a field.
TFormatRules ReadFormatRules(const std::string& fileName);

// What is wrong with a deck, one Russian line each (Windows-1251), in this order: too
// few main-deck cards, too many sideboard cards, each banned card, each card with too
// many copies, each card of a set outside the format. Empty: the deck is legal.
std::vector<std::string> DeckRuleFaults(const TDeckContent& deck, const TFormatRules& rules);

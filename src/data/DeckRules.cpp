// The format's rules and the verdict on a deck.
#include "data/DeckRules.h"

#include "data/CardText.h"
#include "data/Sets.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace {

std::string W(const char* utf8)
{
    return Utf8ToWin1251(utf8);
}

} // namespace

TFormatRules ReadFormatRules(const std::string& fileName)
{
    const std::string quoted = "\"" + Utf8ToWin1251(fileName) + "\"";
    QFile file(QFile::decodeName(fileName.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(W("Не удается открыть правила формата ") + quoted);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(1 << 20), &error);
    const QJsonObject o = doc.object();
    if (error.error != QJsonParseError::NoError || !o.value("format").isString() || !o.value("banned").isArray()
        || !o.value("main_deck_min").isDouble() || !o.value("sideboard_max").isDouble()
        || !o.value("copies_max").isDouble())
        throw Exception(W("Правила формата ") + quoted + W(" не читаются"));
    TFormatRules rules;
    rules.Format = QStringToNearest1251(o.value("format").toString());
    rules.BannedTaken = o.value("banned_list_taken").toString().toStdString();
    rules.BannedSource = o.value("banned_list_source").toString().toStdString();
    rules.MainDeckMin = o.value("main_deck_min").toInt();
    rules.SideboardMax = o.value("sideboard_max").toInt();
    rules.CopiesMax = o.value("copies_max").toInt();
    for (const QJsonValue& v : o.value("banned").toArray())
        rules.Banned.insert(QStringToNearest1251(v.toString()));
    for (const QJsonValue& v : o.value("basic_lands").toArray())
        rules.BasicLands.insert(QStringToNearest1251(v.toString()));
    return rules;
}

std::vector<std::string> DeckRuleFaults(const TDeckContent& deck, const TFormatRules& rules)
{
    std::vector<std::string> faults;
    int64_t main = 0, side = 0;
    std::map<std::string, int64_t> copies; // by name, in first-seen order below
    std::vector<std::string> order;
    std::vector<std::string> outside;
    for (const TDeckItem& e : deck.Items) {
        (e.Side ? side : main) += std::max(0, e.Count);
        if (!copies.count(e.Name))
            order.push_back(e.Name);
        copies[e.Name] += std::max(0, e.Count);
        const TSetInfo* set = FindSet(e.Set);
        if (!set) {
            const std::string line = e.Name + " [" + e.Set + "]";
            if (std::find(outside.begin(), outside.end(), line) == outside.end())
                outside.push_back(line);
        }
    }
    if (main < rules.MainDeckMin)
        faults.push_back(W("Меньше ") + std::to_string(rules.MainDeckMin) + W(" карт в колоде: ") + std::to_string(main));
    if (side > rules.SideboardMax)
        faults.push_back(W("Больше ") + std::to_string(rules.SideboardMax) + W(" карт в сайдборде: ")
                         + std::to_string(side));
    for (const std::string& name : order)
        if (rules.Banned.count(name))
            faults.push_back(W("Запрещенная карта: ") + name);
    for (const std::string& name : order)
        if (!rules.BasicLands.count(name) && copies[name] > rules.CopiesMax)
            faults.push_back(W("Больше ") + std::to_string(rules.CopiesMax) + W(" копий: ") + name + " ("
                             + std::to_string(copies[name]) + ")");
    for (const std::string& line : outside)
        faults.push_back(W("Карта не из выпусков формата: ") + line);
    return faults;
}

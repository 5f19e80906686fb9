// Deck files as XML: Cockatrice's .cod and Magic Online's .dek.
#include "data/CardText.h"
#include "data/DeckFile.h"
#include "data/DeckFormatsInternal.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace deckformats;

namespace {

std::string FromXml(const QString& text)
{
    return QStringToNearest1251(text);
}

} // namespace

namespace deckformats {

TDeckContent ReadXml(std::string_view bytes)
{
    QXmlStreamReader xml(QByteArray(bytes.data(), qsizetype(bytes.size())));
    TDeckContent deck;
    TDeckTally tally;
    auto add = [&](const QString& count, const QString& name, const QString& set, const QString& variant, bool side) {
        const std::string text = FromXml(name);
        const int line = int(xml.lineNumber());
        const std::string digits = FromXml(count.trimmed());
        TDeckItem item;
        item.Count = digits.empty() ? 1 : ReadDeckCount(digits, line, text);
        item.Name = PlainCardName(text);
        item.Set = SetCodeAsRead(FromXml(set.trimmed()));
        item.Version = NumberToVersion(FromXml(variant.trimmed()));
        item.Line = line;
        item.Side = side;
        if (item.Name.empty())
            return;
        tally.Add(item);
        deck.Items.push_back(std::move(item));
    };
    bool root = true;
    bool sideZone = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("zone"))
            sideZone = false;
        // The name and notes this program writes into a .dek: "<!-- Name: x | Note: y -->".
        if (token == QXmlStreamReader::Comment && deck.Format == TDeckFormat::Mtgo)
            for (const QString& part : xml.text().toString().split(QStringLiteral(" | "))) {
                const QString p = part.trimmed();
                std::string& target = p.startsWith(QLatin1String("Name: ")) ? deck.Name : deck.Note;
                if (p.startsWith(QLatin1String("Name: ")) || p.startsWith(QLatin1String("Note: ")))
                    target += (target.empty() ? "" : "\r") + FromXml(p.mid(6));
            }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (root) {
            root = false;
            if (element == QLatin1String("cockatrice_deck"))
                deck.Format = TDeckFormat::Cockatrice;
            else if (element == QLatin1String("Deck"))
                deck.Format = TDeckFormat::Mtgo;
            else
                throw EDeckFormatError(W("Неизвестный формат колоды XML: <") + FromXml(element.toString()) + ">");
            continue;
        }
        if (deck.Format == TDeckFormat::Cockatrice) {
            if (element == QLatin1String("deckname")) {
                deck.Name = FromXml(xml.readElementText().trimmed());
            } else if (element == QLatin1String("comments")) {
                QString comments = xml.readElementText().trimmed();
                comments.replace(QLatin1String("\r\n"), QLatin1String("\r")).replace('\n', '\r');
                deck.Note = FromXml(comments);
            } else if (element == QLatin1String("zone")) {
                sideZone = a.value(QLatin1String("name")) == QLatin1String("side");
            } else if (element == QLatin1String("card")) {
                add(a.value(QLatin1String("number")).toString(), a.value(QLatin1String("name")).toString(),
                    a.value(QLatin1String("setShortName")).toString(), a.value(QLatin1String("artVariant")).toString(),
                    sideZone);
            }
        } else if (element == QLatin1String("Cards")) {
            add(a.value(QLatin1String("Quantity")).toString(), a.value(QLatin1String("Name")).toString(),
                a.value(QLatin1String("Set")).toString(), a.value(QLatin1String("Variant")).toString(),
                a.value(QLatin1String("Sideboard")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        }
    }
    if (xml.hasError())
        throw EDeckFormatError(W("Файл колоды не читается как XML: строка ") + std::to_string(xml.lineNumber())
                               + ": " + FromXml(xml.errorString()));
    return deck;
}

std::string WriteCockatrice(const TDeckContent& deck)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeStartElement("cockatrice_deck");
    xml.writeAttribute("version", "1");
    xml.writeTextElement("deckname", Win1251ToQString(deck.Name).replace('\r', '\n'));
    xml.writeTextElement("comments", Win1251ToQString(deck.Note).replace('\r', '\n'));
    for (const bool side : {false, true}) {
        bool any = false;
        for (const TDeckItem& e : deck.Items)
            any = any || e.Side == side;
        if (side && !any)
            continue;
        xml.writeStartElement("zone");
        xml.writeAttribute("name", side ? "side" : "main");
        for (const TDeckItem& e : deck.Items) {
            if (e.Side != side)
                continue;
            xml.writeEmptyElement("card");
            xml.writeAttribute("number", QString::number(e.Count));
            xml.writeAttribute("name", OtherProgramsName(e.Name));
            if (!e.Set.empty())
                xml.writeAttribute("setShortName", LongSetCode(e.Set));
            if (!e.Version.empty())
                xml.writeAttribute("artVariant", Win1251ToQString(e.Version));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// Magic Online's .dek. Its CatID is Magic Online's own catalogue number, which the
// card base does not hold: the cards are written by name (the attribute Magic Online's
// importers and the deck sites read), without a CatID. The name and the notes, which
// the format has no field for, go in a comment.
std::string WriteMtgo(const TDeckContent& deck)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement("Deck");
    xml.writeNamespace("http://www.w3.org/2001/XMLSchema", "xsd");
    xml.writeNamespace("http://www.w3.org/2001/XMLSchema-instance", "xsi");
    QStringList about;
    for (const std::string& part : TextParts(deck.Name))
        about << QStringLiteral("Name: ") + Win1251ToQString(part);
    for (const std::string& part : TextParts(deck.Note))
        about << QStringLiteral("Note: ") + Win1251ToQString(part);
    if (!about.isEmpty())
        xml.writeComment(' ' + about.join(QStringLiteral(" | ")).replace(QLatin1String("--"), QLatin1String("- -")) + ' ');
    xml.writeTextElement("NetDeckID", "0");
    xml.writeTextElement("PreconstructedDeckID", "0");
    for (const bool side : {false, true})
        for (const TDeckItem& e : deck.Items) {
            if (e.Side != side)
                continue;
            xml.writeEmptyElement("Cards");
            xml.writeAttribute("Quantity", QString::number(e.Count));
            xml.writeAttribute("Sideboard", side ? "true" : "false");
            xml.writeAttribute("Name", OtherProgramsName(e.Name));
            if (!e.Set.empty())
                xml.writeAttribute("Set", LongSetCode(e.Set));
            if (!e.Version.empty())
                xml.writeAttribute("Variant", Win1251ToQString(e.Version));
        }
    xml.writeEndElement();
    xml.writeEndDocument();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

} // namespace deckformats

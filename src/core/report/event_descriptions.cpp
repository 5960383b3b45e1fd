/*
 * Loads event descriptions from an XML file and looks them up by type, and converts event dates
 * between text and VDateTime's day count. LoadFromFile checks each entry in turn and throws on the
 * first bad one, and FindByType scans the items in load order.
 */
#include "event_descriptions.h"

#include "xml_file.h"
#include "model/datetime.h"
#include "model/errors.h"

#include <QDateTime>
#include <QFileInfo>

void EventDescriptionList::LoadFromFile(const QString& path)
{
    const QString file = QFileInfo(path).fileName();
    const VXmlFile xml = VXmlFile::Read(path, QStringLiteral("eventDescription"));
    const QDomElement& root = xml.root;

    // Entries collect here first and reach items_ only after the whole file has passed, so a throw
    // leaves the list as it was.
    std::vector<EventDescriptionItem> items;
    int index = 0;
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isComment() || node.isProcessingInstruction())
            continue;
        // Comments and processing instructions are skipped without counting, so the index in
        // messages counts the remaining nodes from 1.
        ++index;
        const QDomElement element = node.toElement();
        const QString where = QStringLiteral("%1: description %2").arg(file).arg(index);
        if (element.isNull())
            throw VFormatError(QStringLiteral("%1 is no element").arg(where));
        bool ok = false;
        const int type = element.attribute(QStringLiteral("type")).trimmed().toInt(&ok);
        if (!element.hasAttribute(QStringLiteral("type")) || !ok)
            throw VFormatError(QStringLiteral("%1: the \"type\" attribute is no integer").arg(where));
        // Only the presence of a name is checked, so it may be empty.
        if (!element.hasAttribute(QStringLiteral("name")))
            throw VFormatError(QStringLiteral("%1: no \"name\" attribute").arg(where));
        const QDomElement text = element.firstChildElement(QStringLiteral("description"));
        if (text.isNull())
            throw VFormatError(QStringLiteral("%1: no \"description\" element").arg(where));
        // Takes the text of the first "description" child and ignores any further ones.
        items.emplace_back(text.text(), element.attribute(QStringLiteral("name")), type);
    }
    items_.insert(items_.end(), items.begin(), items.end());
}

const EventDescriptionItem* EventDescriptionList::FindByType(int type) const
{
    // The scan is linear, so with duplicate types, including ones from separate loads, the earlier
    // item wins.
    for (const EventDescriptionItem& item : items_)
        if (item.IsType(type))
            return &item;
    return nullptr;
}

double ParseEventDate(const QString& input)
{
    const QString text = input.simplified();
    static const char* const formats[] = {
        "dd/MM/yyyy HH:mm:ss.zzz", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy",
        "yyyy/MM/dd HH:mm:ss.zzz", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd HH:mm", "yyyy/MM/dd",
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd",
    };
    // Each format with a time comes before its date-only form, and the first valid reading is
    // taken.
    for (const char* format : formats) {
        const QDateTime read = QDateTime::fromString(text, QString::fromLatin1(format));
        if (read.isValid())
            return VDateTime::FromDateTime(read);
    }
    double days = 0.0;
    if (VDateTime::TryParse(text, days))
        return days;
    return 0.0;
}

QString BrazilianDateText(double days)
{
    const QDateTime dateTime = VDateTime::ToDateTime(days);
    QString text = dateTime.date().toString(QStringLiteral("dd/MM/yyyy"));
    // Only exact midnight drops the time, and milliseconds are never written.
    if (dateTime.time() != QTime(0, 0))
        text += QLatin1Char(' ') + dateTime.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

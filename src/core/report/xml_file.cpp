/*
 * Opens an XML file, parses it whole into a DOM document and checks the name of its root element,
 * turning each failure into a VFormatError.
 */
#include "xml_file.h"

#include "model/errors.h"

#include <QFile>
#include <QFileInfo>

VXmlFile VXmlFile::Read(const QString& path, const QString& rootName)
{
    // An open error names the full path; parse and root errors name only the file.
    const QString file = QFileInfo(path).fileName();
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        throw VFormatError(QStringLiteral("%1: %2").arg(path, input.errorString()));
    VXmlFile xml;
    QString message;
    int line = 0;
    if (!xml.document.setContent(&input, &message, &line))
        throw VFormatError(QStringLiteral("%1: line %2: %3").arg(file).arg(line).arg(message));
    xml.root = xml.document.documentElement();
    if (xml.root.tagName() != rootName)
        throw VFormatError(QStringLiteral("%1: no \"%2\" element").arg(file, rootName));
    return xml;
}

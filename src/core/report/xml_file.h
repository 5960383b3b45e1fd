#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// A shipped XML file read whole: its document and its root element, which must be named
// `rootName`. Throws VFormatError naming the file (and the line, for a parse error).
struct VXmlFile {
    QDomDocument document;
    QDomElement root;

    static VXmlFile Read(const QString& path, const QString& rootName);
};

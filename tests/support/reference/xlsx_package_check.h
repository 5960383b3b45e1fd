#pragma once

#include <QString>

// libxlsxwriter writes every part of the package through temporary files and does not check
// those writes, so a full disk can leave a part cut short inside an otherwise sound zip file.
// This reads the package back and checks that every XML part ends with the end tag of its root
// element. Returns what is wrong, or an empty text.
QString FindIncompleteXlsxPart(const QString& file);

/*
 * A fixed table of the 17 front-panel keys with their picture areas and codes. All hands the table
 * out unchanged, and ParseCode turns a user's text into a code.
 */
#include "rt4410_keys.h"

#include <array>

namespace VRT4410Keys {
namespace {

// Areas are in the coordinates of the kPanelWidth by kPanelHeight panel picture.
const std::array<VRT4410Key, 17> kKeys = {{
    {"f1", QRect(115, 339, 49, 33), 0x28},
    {"f2", QRect(179, 339, 49, 33), 0x29},
    {"f3", QRect(242, 339, 49, 33), 0x2A},
    {"f4", QRect(305, 340, 49, 33), 0x2B},
    {"f5", QRect(368, 340, 49, 33), 0x2C},
    {"setup", QRect(104, 394, 66, 38), 0x2D},
    {"memory", QRect(105, 449, 66, 38), 0x2E},
    {"save", QRect(105, 503, 66, 38), 0x2F},
    {"scope", QRect(364, 395, 64, 38), 0x31},
    {"menu", QRect(363, 449, 64, 38), 0x32},
    {"monitor", QRect(363, 503, 64, 38), 0x30},
    {"up", QRect(226, 394, 81, 31), 0x11},
    {"left", QRect(197, 413, 37, 61), 0x10},
    {"right", QRect(300, 413, 38, 61), 0x12},
    {"enter", QRect(240, 428, 54, 32), 0x0D},
    {"down", QRect(226, 464, 79, 32), 0x13},
    {"bright", QRect(358, 565, 45, 36), 0x33},
}};

} // namespace

std::span<const VRT4410Key> All()
{
    return kKeys;
}

// Names are tried first, then 0x hex or decimal, both limited to 0 to 255. Examples: f1 gives its
// table code and 0x2a gives 42, while 256, -1, a bare 0x and empty text give nullopt.
std::optional<int> ParseCode(const QString& text)
{
    const QString t = text.trimmed();
    for (const VRT4410Key& key : kKeys)
        if (t.compare(QLatin1String(key.name), Qt::CaseInsensitive) == 0)
            return key.code;
    bool ok = false;
    int code = -1;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        code = t.mid(2).toInt(&ok, 16);
    else if (!t.isEmpty() && t.at(0).isDigit())
        code = t.toInt(&ok, 10);
    if (!ok || code < 0 || code > 255)
        return std::nullopt;
    return code;
}

} // namespace VRT4410Keys

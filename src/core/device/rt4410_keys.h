#pragma once

#include <QRect>
#include <QString>
#include <optional>
#include <span>

// The keys of the RT4410 front panel: where each lies on the 554 x 637 panel picture and the code
// a press sends. The code follows the position: reading the function keys under the screen from
// left to right they send 0x28 to 0x2C.
struct VRT4410Key {
    const char* name; // also accepted by `gridscope-cli device ADDR key`
    QRect area;
    int code;
};

namespace VRT4410Keys {

constexpr int kPanelWidth = 554;
constexpr int kPanelHeight = 637;
inline const QRect kScreenArea{105, 80, 319, 233};

std::span<const VRT4410Key> All();
// A key name (case ignored), a decimal number or 0x hex, 0 to 255; nullopt otherwise.
std::optional<int> ParseCode(const QString& text);

} // namespace VRT4410Keys

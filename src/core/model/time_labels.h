#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>
#include <vector>

// One text per sample index, kept as one UTF-8 buffer plus offsets: a million labels must not
// mean a million heap strings.
class VTimeLabels {
public:
    int Count() const { return int(ends_.size()); }
    bool IsEmpty() const { return ends_.empty(); }
    void Reserve(int count, std::size_t bytes);
    void Append(const char* utf8, std::size_t length);
    void Append(const QString& text);
    // Takes another list's labels after this one's.
    void AppendAll(const VTimeLabels& other);
    void Clear();

    QString At(int index) const;
    std::string_view Utf8At(int index) const;
    std::size_t TextBytes() const { return text_.size(); }

private:
    std::string text_;
    std::vector<std::uint64_t> ends_;
};

/*
 * Stores labels back to back in one UTF-8 string with a running end offset per label: label i
 * spans from the previous end (0 for the first) to ends_[i].
 */
#include "time_labels.h"

#include "errors.h"

void VTimeLabels::Reserve(int count, std::size_t bytes)
{
    // A count of zero or below reserves no offsets; the byte reservation still applies.
    if (count > 0)
        ends_.reserve(std::size_t(count));
    text_.reserve(bytes);
}

void VTimeLabels::Append(const char* utf8, std::size_t length)
{
    // Labels are a few bytes long and a big import appends millions of them: a plain loop costs
    // far less here than the library's wide copy routine.
    const std::size_t at = text_.size();
    text_.resize(at + length);
    char* out = text_.data() + at;
    for (std::size_t i = 0; i < length; ++i)
        out[i] = utf8[i];
    ends_.push_back(text_.size());
}

void VTimeLabels::Append(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    Append(utf8.constData(), std::size_t(utf8.size()));
}

void VTimeLabels::AppendAll(const VTimeLabels& other)
{
    const std::uint64_t base = text_.size();
    text_.append(other.text_);
    ends_.reserve(ends_.size() + other.ends_.size());
    // Offsets are shifted by this list's byte size: with 10 bytes here, ends {3, 7} become {13,
    // 17}.
    for (std::uint64_t end : other.ends_)
        ends_.push_back(base + end);
}

void VTimeLabels::Clear()
{
    text_.clear();
    ends_.clear();
}

std::string_view VTimeLabels::Utf8At(int index) const
{
    if (index < 0 || index >= Count())
        throw VRangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    const std::uint64_t begin = index == 0 ? 0 : ends_[std::size_t(index) - 1];
    // The view points into text_, so a Clear or a later append that reallocates it leaves the view
    // dangling.
    return std::string_view(text_).substr(begin, ends_[std::size_t(index)] - begin);
}

QString VTimeLabels::At(int index) const
{
    const std::string_view view = Utf8At(index);
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

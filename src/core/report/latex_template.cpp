/*
 * Loads LaTeX template text, records its "(-...-)" placeholders, substitutes values and writes the
 * result as UTF-8. SetContent must run before SetValue, because it rebuilds the placeholder list
 * and drops earlier values; Write then applies the values and saves. VLatexSectionList instead
 * repeats one marked section once per piece, each copy naming that piece's file. It also takes a
 * label from the shared VLatexUniqueLabel counter when it is constructed.
 */
#include "latex_template.h"

#include "model/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

QString ReadUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // Without this step, a UTF-8 byte order mark would stay as U+FEFF at the start of the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

void WriteUtf8(const QString& path, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QSaveFile file(path);
    // QSaveFile keeps the old file unless every byte is written and the commit succeeds.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VError(QStringLiteral("%1: %2").arg(path, file.errorString()));
}

// Where the line holding `marker` ends: after its CR LF (or a bare LF), or -1 when the marker is
// missing or other text follows it on its line.
qsizetype LineEndAfter(const QString& text, const QString& marker, qsizetype from, qsizetype* start)
{
    const qsizetype at = text.indexOf(marker, from);
    if (at < 0)
        return -1;
    *start = at;
    const qsizetype after = at + marker.size();
    // CR LF is tested before LF. Because mid past the end returns an empty string, a marker that
    // ends the text gives -1.
    if (text.mid(after, 2) == QLatin1String("\r\n"))
        return after + 2;
    if (text.mid(after, 1) == QLatin1String("\n"))
        return after + 1;
    return -1;
}

} // namespace

void VLatexTemplate::Load(const QString& path)
{
    SetContent(ReadUtf8(path));
}

void VLatexTemplate::SetContent(QString content)
{
    content_ = std::move(content);
    entries_.clear();
    const QString open = QStringLiteral("(-"), close = QStringLiteral("-)");
    qsizetype from = 0;
    while (from < content_.size()) {
        const qsizetype p1 = content_.indexOf(open, from);
        if (p1 < 0)
            break;
        const qsizetype p2 = content_.indexOf(close, p1 + open.size());
        if (p2 < 0)
            break;
        // The key keeps its delimiters, as in "(-Name-)". A key that matches an earlier one
        // case-insensitively is not stored again, and the search resumes after the close, so
        // "(-a-)(-b-)" gives two keys; an open with no later close ends the scan.
        const QString key = content_.mid(p1, p2 + close.size() - p1);
        const bool known = std::any_of(entries_.begin(), entries_.end(),
                                       [&](const Entry& entry) { return entry.key.compare(key, Qt::CaseInsensitive) == 0; });
        if (!known)
            entries_.push_back({key, QString()});
        from = p2 + close.size();
    }
}

void VLatexTemplate::SetValue(const QString& key, const QString& value)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        // Unknown keys are ignored. An empty value removes the entry, so ApplyTo then leaves that
        // placeholder in the text untouched.
        if (value.isEmpty())
            entries_.erase(it);
        else
            it->value = value;
        return;
    }
}

QString VLatexTemplate::ApplyTo(QString text) const
{
    // Keys are replaced in the order they first appeared, so a value that contains a later key
    // gets replaced in turn.
    for (const Entry& entry : entries_)
        text.replace(entry.key, entry.value, Qt::CaseSensitive);
    return text;
}

void VLatexTemplate::Apply()
{
    // Afterwards content_ holds none of the recorded placeholders, so later SetValue calls no
    // longer reach it.
    content_ = ApplyTo(content_);
}

void VLatexTemplate::WriteText(const QString& text) const
{
    WriteUtf8(fileName_, text);
}

void VLatexTemplate::Write()
{
    Apply();
    WriteText(content_);
}

QString VLatexTemplate::BaseName(bool withExtension) const
{
    const QFileInfo info(fileName_);
    // completeBaseName drops only the last suffix, so "a.b.tex" gives "a.b".
    return withExtension ? info.fileName() : info.completeBaseName();
}

QStringList VLatexTemplate::Placeholders() const
{
    QStringList list;
    for (const Entry& entry : entries_)
        list << entry.key + QLatin1Char('=') + entry.value;
    return list;
}

VLatexUniqueLabel& VLatexUniqueLabel::Instance()
{
    // This is a function-local static, created once on first use.
    static VLatexUniqueLabel labels;
    return labels;
}

QString VLatexUniqueLabel::Next()
{
    // The counter rises before it is formatted, so the first label is "label_1".
    ++counter_;
    return QStringLiteral("label_") + QString::number(counter_);
}

VLatexSectionList::VLatexSectionList(QString markerWord, QString fileName)
    : markerWord_(std::move(markerWord)), fileName_(std::move(fileName)), label_(VLatexUniqueLabel::Instance().Next())
{
}

void VLatexSectionList::Load(const QString& path)
{
    const QString text = ReadUtf8(path);
    const QString begin = QStringLiteral("%(-") + markerWord_ + QStringLiteral("Begin-)");
    const QString end = QStringLiteral("%(-") + markerWord_ + QStringLiteral("End-)");
    qsizetype beginAt = 0, endAt = 0;
    const qsizetype sectionStart = LineEndAfter(text, begin, 0, &beginAt);
    // The end marker is searched for only after the begin line, and both markers must end their
    // lines.
    const qsizetype afterEnd = sectionStart < 0 ? -1 : LineEndAfter(text, end, sectionStart, &endAt);
    if (sectionStart < 0 || afterEnd < 0)
        throw VFormatError(QStringLiteral("%1: the template has no \"%2\" and \"%3\" lines around its repeated section")
                               .arg(QFileInfo(path).fileName(), begin, end));
    // The section runs from the end of the begin line up to the end marker. For example, a begin
    // line, then "A" with CR LF, then the end line gives "A" with CR LF; everything outside is
    // dropped.
    section_ = text.mid(sectionStart, endAt - sectionStart);
}

void VLatexSectionList::Write()
{
    const QString marker = QStringLiteral("(-") + markerWord_ + QStringLiteral("File-)");
    // Cleared so that a second Write does not repeat earlier output.
    outputText_.clear();
    for (const auto& piece : pieces_) {
        QString copy = section_;
        // Only the first marker in each copy is replaced, and it becomes the piece's file name
        // with its extension.
        const qsizetype at = copy.indexOf(marker);
        if (at >= 0)
            copy.replace(at, marker.size(), piece->BaseName(true));
        outputText_ += copy;
    }
    WriteUtf8(fileName_, outputText_);
}

QString LatexEscape(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\textbackslash{}"); break;
        case '{': out += QStringLiteral("\\{"); break;
        case '}': out += QStringLiteral("\\}"); break;
        case '&': out += QStringLiteral("\\&"); break;
        case '%': out += QStringLiteral("\\%"); break;
        case '$': out += QStringLiteral("\\$"); break;
        case '#': out += QStringLiteral("\\#"); break;
        case '_': out += QStringLiteral("\\_"); break;
        case '~': out += QStringLiteral("\\textasciitilde{}"); break;
        case '^': out += QStringLiteral("\\textasciicircum{}"); break;
        case '<': out += QStringLiteral("\\textless{}"); break;
        case '>': out += QStringLiteral("\\textgreater{}"); break;
        case '|': out += QStringLiteral("\\textbar{}"); break;
        case '"': out += QStringLiteral("\\textquotedbl{}"); break;
        case '\r':
        case '\n':
        case '\t': out += QLatin1Char(' '); break;
        default:
            // Control characters would end the run; "(-" could be read as a placeholder by a
            // later replacement, so its parenthesis is kept apart from the dash.
            if (c.unicode() < 0x20)
                break;
            out += c;
        }
    }
    // Runs after the per-character pass so that the braces it inserts are not escaped themselves.
    out.replace(QStringLiteral("(-"), QStringLiteral("({}-"));
    out.replace(QStringLiteral("-)"), QStringLiteral("-{})"));
    return out;
}

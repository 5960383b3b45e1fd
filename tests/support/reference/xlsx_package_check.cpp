/*
 * Reads a written .xlsx package back through libgsf and reports the first part that was cut short.
 * FindIncompleteXlsxPart opens the file as a zip, CheckEntries walks its folders depth first, and
 * CheckPart streams each .xml or .rels part, keeping only its head and tail. A part passes when
 * its trimmed tail ends with the end tag of the root element that RootName finds in the head. The
 * first problem stops the walk.
 */
#include "xlsx_package_check.h"


#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>
#include <memory>
#include <mutex>

namespace {

// Deleter that lets unique_ptr release libgsf objects on every return path; null is skipped.
struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T>
using VGsfPtr = std::unique_ptr<T, GObjectUnref>;

// Parts are read 1 MiB at a time, but only 512 head bytes, enough for the root name, and 256 tail
// bytes, enough for its end tag, are kept.
constexpr gsf_off_t kReadPiece = 1 << 20;
constexpr qsizetype kHeadSize = 512;
constexpr qsizetype kTailSize = 256;

// The name of the first element, after the XML declaration.
QByteArray RootName(const QByteArray& head)
{
    // Skips "<?" declarations, "<!" comments and a '<' at the very end. The name runs to a space,
    // '>' or '/', so "<?xml ...?><worksheet xmlns=...>" yields "worksheet".
    for (qsizetype at = head.indexOf('<'); at >= 0; at = head.indexOf('<', at + 1)) {
        if (at + 1 >= head.size() || head[at + 1] == '?' || head[at + 1] == '!')
            continue;
        qsizetype end = at + 1;
        while (end < head.size() && !QChar::isSpace(uchar(head[end])) && head[end] != '>' && head[end] != '/')
            ++end;
        return head.mid(at + 1, end - at - 1);
    }
    return {};
}

QString CheckPart(GsfInput* part, const QString& name)
{
    QByteArray head;
    QByteArray tail;
    for (gsf_off_t left = gsf_input_size(part); left > 0;) {
        const gsf_off_t piece = std::min(left, kReadPiece);
        const guint8* data = gsf_input_read(part, std::size_t(piece), nullptr);
        if (!data)
            return QStringLiteral("the part %1 of the written file cannot be read back.").arg(name);
        const auto* bytes = reinterpret_cast<const char*>(data);
        if (head.size() < kHeadSize)
            head.append(bytes, std::min<qsizetype>(kHeadSize - head.size(), piece));
        // Takes at most this piece's last 256 bytes, then keeps the last 256 overall, so a tail
        // split across pieces comes out whole: a 100-byte final piece joins the previous piece's
        // last 156 bytes.
        tail.append(bytes + std::max<gsf_off_t>(0, piece - kTailSize), std::min<gsf_off_t>(piece, kTailSize));
        tail = tail.right(kTailSize);
        left -= piece;
    }
    const QByteArray root = RootName(head);
    // trimmed drops whitespace after the end tag; a part with no root name counts as incomplete.
    if (root.isEmpty() || !tail.trimmed().endsWith("</" + root + ">"))
        return QStringLiteral("the part %1 of the written file is incomplete; the disk may be full.").arg(name);
    return {};
}

QString CheckEntries(GsfInfile* folder, const QString& path)
{
    for (int i = 0; i < gsf_infile_num_children(folder); ++i) {
        const VGsfPtr<GsfInput> child(gsf_infile_child_by_index(folder, i));
        if (!child)
            return QStringLiteral("the written file cannot be read back.");
        const QString name = path + QString::fromUtf8(gsf_infile_name_by_index(folder, i));
        QString problem;
        // Zip folders are infiles with children and are walked recursively; other entries, such as
        // images, are not checked.
        if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0)
            problem = CheckEntries(GSF_INFILE(child.get()), name + QLatin1Char('/'));
        else if (name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels")))
            problem = CheckPart(child.get(), name);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

} // namespace

QString FindIncompleteXlsxPart(const QString& file)
{
    static std::once_flag gsfReady;
    std::call_once(gsfReady, [] { gsf_init(); });
    GError* error = nullptr;
    const VGsfPtr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(file).constData(), &error));
    VGsfPtr<GsfInfile> package;
    if (input)
        package.reset(gsf_infile_zip_new(input.get(), &error));
    // Either the file could not be opened or its zip directory could not be read; the message is
    // copied before the GError is freed.
    if (!package) {
        const QString reason = error ? QString::fromUtf8(error->message) : QString();
        if (error)
            g_error_free(error);
        return QStringLiteral("the written file is not a complete package (%1); the disk may be full.").arg(reason);
    }
    return CheckEntries(package.get(), QString());
}

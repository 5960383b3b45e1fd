#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

// A template text with "(-Name-)" placeholders, filled by plain text replacement. Values are
// inserted verbatim: callers hand in valid LaTeX (user text goes through LatexEscape first).
class VLatexTemplate {
public:
    // `fileName`: the full path of the .tex file this piece writes.
    explicit VLatexTemplate(QString fileName) : fileName_(std::move(fileName)) {}
    virtual ~VLatexTemplate() = default;

    // Reads the template as UTF-8 (a byte-order mark is skipped) and collects its placeholders.
    // Throws VError when the file cannot be read.
    void Load(const QString& path);
    void SetContent(QString content);
    // Keys match without regard to letter case; unknown keys are ignored. The empty value drops
    // the placeholder: it then stays in the output as written.
    void SetValue(const QString& key, const QString& value);
    void Apply();
    // Apply, then write the content to fileName as UTF-8 without a byte-order mark.
    virtual void Write();

    const QString& Content() const { return content_; }
    const QString& FileName() const { return fileName_; }
    // The bare file name, with or without ".tex".
    QString BaseName(bool withExtension) const;
    // key=value entries in order of first occurrence.
    QStringList Placeholders() const;

protected:
    QString ApplyTo(QString text) const;
    void WriteText(const QString& text) const;

    QString content_;

private:
    struct Entry {
        QString key;
        QString value;
    };
    QString fileName_;
    std::vector<Entry> entries_;
};

// Process-wide label counter: "label_1", "label_2", ...; never reset within a run.
class VLatexUniqueLabel {
public:
    static VLatexUniqueLabel& Instance();
    QString Next();

private:
    VLatexUniqueLabel() = default;
    int counter_ = 0;
};

// A piece with a LaTeX label of its own.
class VLatexLabelledTemplate : public VLatexTemplate {
public:
    explicit VLatexLabelledTemplate(QString fileName)
        : VLatexTemplate(std::move(fileName)), label_(VLatexUniqueLabel::Instance().Next())
    {
    }
    const QString& Label() const { return label_; }

private:
    QString label_;
};

// A template file whose marked section is repeated once per piece, the first "(-XFile-)" of each
// copy naming that piece's file. X is the marker word: Event, Histogram or Table.
class VLatexSectionList {
public:
    VLatexSectionList(QString markerWord, QString fileName);
    virtual ~VLatexSectionList() = default;

    // Reads the template; throws VFormatError naming the file when the begin or end marker
    // ("%(-XBegin-)", "%(-XEnd-)", each ending a line) is missing or out of order.
    void Load(const QString& path);
    void Add(std::unique_ptr<VLatexTemplate> piece) { pieces_.push_back(std::move(piece)); }
    int Count() const { return int(pieces_.size()); }
    const VLatexTemplate& Piece(int index) const { return *pieces_.at(std::size_t(index)); }
    void Write();

    const QString& FileName() const { return fileName_; }
    const QString& Label() const { return label_; }
    const QString& OutputText() const { return outputText_; }

private:
    QString markerWord_;
    QString fileName_;
    QString label_;
    QString section_;
    QString outputText_;
    std::vector<std::unique_ptr<VLatexTemplate>> pieces_;
};

// User text made safe for LaTeX: the special characters print as themselves and no command runs.
QString LatexEscape(const QString& text);

#pragma once

#include "latex_template.h"

// The pieces of the compliance report; each reads the template file named beside it (relative to
// the data folders) and writes its own .tex file.

// "tex_templates/pqa_report_ptBR.tex": the master document that includes the others.
class VLatexReport : public VLatexTemplate {
public:
    using VLatexTemplate::VLatexTemplate;
    static constexpr const char* kTemplate = "tex_templates/pqa_report_ptBR.tex";
};

// "tex_templates/front_cover.tex"
class VLatexCover : public VLatexLabelledTemplate {
public:
    using VLatexLabelledTemplate::VLatexLabelledTemplate;
    static constexpr const char* kTemplate = "tex_templates/front_cover.tex";
};

// "tex_templates/heading.tex"
class VLatexHeading : public VLatexLabelledTemplate {
public:
    using VLatexLabelledTemplate::VLatexLabelledTemplate;
    static constexpr const char* kTemplate = "tex_templates/heading.tex";
};

// "tex_templates/hyperlink.tex"
class VLatexHyperlink : public VLatexLabelledTemplate {
public:
    using VLatexLabelledTemplate::VLatexLabelledTemplate;
    static constexpr const char* kTemplate = "tex_templates/hyperlink.tex";
};

// "tex_templates/signature.tex"
class VLatexSignature : public VLatexLabelledTemplate {
public:
    using VLatexLabelledTemplate::VLatexLabelledTemplate;
    static constexpr const char* kTemplate = "tex_templates/signature.tex";
};

// A repeated piece: its Write sets "(-UniqueLabel-)" to its own label first.
class VLatexRepeatedPiece : public VLatexLabelledTemplate {
public:
    using VLatexLabelledTemplate::VLatexLabelledTemplate;
    void Write() override;
};

// "tex_templates/histogram.tex": one per phase of a histogram rule.
class VLatexHistogram : public VLatexRepeatedPiece {
public:
    using VLatexRepeatedPiece::VLatexRepeatedPiece;
    static constexpr const char* kTemplate = "tex_templates/histogram.tex";
};

// "tex_templates/table.tex": one per phase of an indicator rule.
class VLatexTable : public VLatexRepeatedPiece {
public:
    using VLatexRepeatedPiece::VLatexRepeatedPiece;
    static constexpr const char* kTemplate = "tex_templates/table.tex";
};

// "tex_templates/events.tex": one per event of the recording.
class VLatexEvent : public VLatexRepeatedPiece {
public:
    using VLatexRepeatedPiece::VLatexRepeatedPiece;
    static constexpr const char* kTemplate = "tex_templates/events.tex";
};

// "tex_templates/summary_entry.tex": filled and rendered once per summary row; values stay set
// between rows until overwritten.
class VLatexSummaryEntry : public VLatexTemplate {
public:
    using VLatexTemplate::VLatexTemplate;
    static constexpr const char* kTemplate = "tex_templates/summary_entry.tex";
    QString Render() const { return ApplyTo(content_); }
    void Write() override {}
};

// "tex_templates/summary.tex": "(-SummaryList-)" becomes the rendered rows, one per line.
class VLatexSummary : public VLatexTemplate {
public:
    using VLatexTemplate::VLatexTemplate;
    static constexpr const char* kTemplate = "tex_templates/summary.tex";
    void AddEntry(const QString& text) { entries_ << text; }
    const QStringList& Entries() const { return entries_; }
    void Write() override;

private:
    QStringList entries_;
};

class VLatexHistogramList : public VLatexSectionList {
public:
    explicit VLatexHistogramList(QString fileName) : VLatexSectionList(QStringLiteral("Histogram"), std::move(fileName)) {}
    static constexpr const char* kTemplate = "tex_templates/histograms.tex";
};

class VLatexTableList : public VLatexSectionList {
public:
    explicit VLatexTableList(QString fileName) : VLatexSectionList(QStringLiteral("Table"), std::move(fileName)) {}
    static constexpr const char* kTemplate = "tex_templates/tablesList.tex";
};

class VLatexEventList : public VLatexSectionList {
public:
    explicit VLatexEventList(QString fileName) : VLatexSectionList(QStringLiteral("Event"), std::move(fileName)) {}
    static constexpr const char* kTemplate = "tex_templates/eventsList.tex";
};

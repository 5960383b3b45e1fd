#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// The user's company for the report: its name and logo, kept in "company.info" in the data
// folder beside a copy of the logo.
class VCompanyInformation {
public:
    // `dataFolder` ends with "/"; empty means the program's data folder.
    explicit VCompanyInformation(QString dataFolder = {});

    void SetName(const QString& name) { name_ = name; }
    const QString& GetName() const { return name_; }

    // Takes the logo at `path` when a file exists there; throws VError when it is no picture.
    void SetLogo(const QString& path);
    const QImage& GetLogo() const { return logo_; }
    QString GetLogoPath(bool forLatex) const;
    QString GetLatexLogoPath() const;

    // Only the file-name part of `fileName` is used: the file lies in the data folder. Save copies
    // the logo there (unchanged bytes) and points the logo path at the copy; without a logo the
    // "LogoPath=" value stays empty. Throws VError when a file cannot be written.
    bool Save(const QString& fileName);
    // False, with nothing changed, when the file is absent. Does not load the picture.
    bool Load(const QString& fileName);

private:
    QString dataFolder_;
    QString name_;
    QString logoPath_;
    QImage logo_;
};

// The operators, one "full name:title" line each, kept in "users.info" in the data folder.
class VUsersInformation {
public:
    explicit VUsersInformation(QString dataFolder = {});

    // namesOnly: the full names (the text before the first ":"), else the lines themselves.
    QStringList GetUsers(bool namesOnly) const;
    void SetUsers(const QStringList& lines) { lines_ = lines; }
    // The title of the operator with that full name; empty when none matches.
    QString TitleOf(const QString& fullName) const;

    bool Save(const QString& fileName);
    bool Load(const QString& fileName);

private:
    QString dataFolder_;
    QStringList lines_;
};

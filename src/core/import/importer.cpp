/*
 * Progress reporting for the importer base, where a refusing callback becomes VCancelled, and the
 * letter-case-blind name tests, which match anywhere in the name.
 */
#include "importer.h"

#include "model/errors.h"

void VPqaFileImporter::ReportProgress(qint64 done, qint64 total) const
{
    if (progress_ && !progress_(done, total))
        throw VCancelled();
}

bool NameHasPqa(const QString& fileName)
{
    return fileName.contains(QLatin1String(".pqa"), Qt::CaseInsensitive);
}

bool NameHasCsv(const QString& fileName)
{
    return fileName.contains(QLatin1String(".csv"), Qt::CaseInsensitive);
}

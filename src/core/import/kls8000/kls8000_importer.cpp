#include "kls8000_importer.h"

#include "import/file_buffer.h"
#include "kls8000_types.h"
#include "model/errors.h"

#include <optional>

namespace {

struct RecordType {
    bool (*isType)(const VByteReader& file);
    std::unique_ptr<VPqaFileImporter> (*create)();
};

template <typename Reader>
constexpr RecordType Entry()
{
    return {&Reader::IsType, [] { return std::unique_ptr<VPqaFileImporter>(std::make_unique<Reader>()); }};
}

// The KLS8000 record types in the order they are tried. There is no 0x0A on this analyzer.
const RecordType kRecordTypes[] = {
    Entry<KLS8000_PQA_Type02>(), Entry<KLS8000_PQA_Type03>(), Entry<KLS8000_PQA_Type04>(),
    Entry<KLS8000_PQA_Type05>(), Entry<KLS8000_PQA_Type06>(), Entry<KLS8000_PQA_Type07>(),
    Entry<KLS8000_PQA_Type08>(), Entry<KLS8000_PQA_Type09>(), Entry<KLS8000_PQA_Type0B>(),
    Entry<KLS8000_PQA_Type14>(),
};

// The record type that accepts the file; none when the name, the file or its start does not fit.
std::optional<RecordType> Accepting(const QString& fileName)
{
    if (!NameHasPqa(fileName))
        return std::nullopt;
    try {
        const VFileBuffer buffer(fileName);
        const VByteReader file(buffer.Data(), buffer.Size(), buffer.DisplayName());
        for (const RecordType& type : kRecordTypes)
            if (type.isType(file))
                return type;
    } catch (const VFormatError&) {
        // A file that cannot be opened is left to the next reader, which will say why.
    }
    return std::nullopt;
}

} // namespace

bool V_KLS8000_PqaImporter::CanImport(const QString& fileName)
{
    return Accepting(fileName).has_value();
}

std::unique_ptr<VPqaFileImporter> V_KLS8000_PqaImporter::CreateImporter(const QString& fileName)
{
    const std::optional<RecordType> type = Accepting(fileName);
    return type ? type->create() : nullptr;
}

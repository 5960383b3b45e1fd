#include "rt4410_importer.h"

#include "rt4410_types.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

template <typename Reader>
std::unique_ptr<VPqaFileImporter> Make()
{
    return std::make_unique<Reader>();
}

struct RecordType {
    std::uint32_t code;
    std::unique_ptr<VPqaFileImporter> (*create)();
};

// Every RT4410 record type, in the order the codes are tested.
constexpr RecordType kRecordTypes[] = {
    {RT4410_PQA::kVoltAmpHertz, Make<RT4410_PQA_Type02>},
    {RT4410_PQA::kDipSwell, Make<RT4410_PQA_Type03>},
    {RT4410_PQA::kHarmonics, Make<RT4410_PQA_Type04>},
    {RT4410_PQA::kTransients, Make<RT4410_PQA_Type05>},
    {RT4410_PQA::kPowerEnergy, Make<RT4410_PQA_Type06>},
    {RT4410_PQA::kInrush, Make<RT4410_PQA_Type07>},
    {RT4410_PQA::kUnbalance, Make<RT4410_PQA_Type08>},
    {RT4410_PQA::kFlicker, Make<RT4410_PQA_Type09>},
    {RT4410_PQA::kUnbalanceFourChannels, Make<RT4410_PQA_Type0A>},
    {RT4410_PQA::kScope, Make<RT4410_PQA_Type0B>},
    {RT4410_PQA::kMonitor, Make<RT4410_PQA_Type14>},
};

// The first u32 of a regular file, or nothing when it is missing, a folder or shorter.
std::optional<std::uint32_t> ReadTypeCode(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return std::nullopt;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::uint32_t code = 0;
    if (file.read(reinterpret_cast<char*>(&code), 4) != 4)
        return std::nullopt;
    return code;
}

const RecordType* Find(std::optional<std::uint32_t> code)
{
    if (!code)
        return nullptr;
    for (const RecordType& type : kRecordTypes)
        if (type.code == *code)
            return &type;
    return nullptr;
}

} // namespace

bool V_RT4410_PqaImporter::CanImport(const QString& fileName)
{
    return NameHasPqa(fileName) && Find(ReadTypeCode(fileName)) != nullptr;
}

std::unique_ptr<VPqaFileImporter> V_RT4410_PqaImporter::CreateImporter(const QString& fileName)
{
    // Only the type code is read here; Load reads the whole file once.
    const RecordType* type = Find(ReadTypeCode(fileName));
    return type ? type->create() : nullptr;
}

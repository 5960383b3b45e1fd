// The standard file reader (the report's rules).
#include "fuzz_file.h"
#include "model/errors.h"
#include "report/standard.h"

// After loading, each rule is evaluated at 1.0 so the rule code runs on fuzzed input. VError is
// swallowed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFile(data, size, "standard.xml");
    VStandard standard;
    try {
        standard.LoadFromFile(path);
        for (int i = 0; i < standard.Count(); ++i)
            standard.GetRule(i).IndicatorPasses(1.0);
    } catch (const VError&) {
    }
    return 0;
}

// The event description reader of the report.
#include "fuzz_file.h"
#include "model/errors.h"
#include "report/event_descriptions.h"

// The input is written to a file and loaded, then each item's type is looked up. VError is the
// expected end for bad input; anything else escapes to the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFile(data, size, "event_description.xml");
    EventDescriptionList list;
    try {
        list.LoadFromFile(path);
        for (int i = 0; i < list.Count(); ++i)
            list.FindByType(list.GetItem(i).Type());
    } catch (const VError&) {
    }
    return 0;
}

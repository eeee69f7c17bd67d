// Fuzzes the parser of the settings store file (the registry stand-in).
//
// Invariants checked (a violation aborts, so the fuzzer records the input):
// - parsing either succeeds or names a bad line within the text, leaving the
//   store it was given as it was;
// - whatever parsed formats to a text that parses back to the same keys and
//   values, and formatting that again gives the same bytes.

#include "settings/store_format.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace qv;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_settings_store: %s\n", what);
    std::abort();
}

bool SameStore(const Store& a, const Store& b)
{
    const auto& x = a.Keys();
    const auto& y = b.Keys();
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].path != y[i].path || x[i].values.size() != y[i].values.size())
            return false;
        for (std::size_t j = 0; j < x[i].values.size(); ++j) {
            const auto& v = x[i].values[j];
            const auto& w = y[i].values[j];
            if (v.name != w.name || v.type != w.type || v.data != w.data)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    Store store;
    bool added = false;
    store.AddKey("Sentinel", &added);
    const std::string before = FormatStore(store);

    std::size_t badLine = 0;
    if (!ParseStore(text, store, &badLine)) {
        if (badLine == 0 || badLine > size + 1)
            Fail("a failed parse names no line of the text");
        if (FormatStore(store) != before)
            Fail("a failed parse changed the store");
        return 0;
    }

    for (const auto& key : store.Keys())
        if (!ValidKeyPath(key.path))
            Fail("a parsed key has an invalid path");

    const std::string formatted = FormatStore(store);
    Store again;
    if (!ParseStore(formatted, again, &badLine))
        Fail("the formatted store does not parse");
    if (!SameStore(store, again))
        Fail("the reparsed store differs");
    if (FormatStore(again) != formatted)
        Fail("formatting the reparsed store gives other bytes");
    return 0;
}

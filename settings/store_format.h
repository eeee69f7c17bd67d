#pragma once
// The text form of the settings store that stands in for the registry where
// there is none: keys, value names, types and data, byte for byte, in a file
// a person can read and edit. docs/settings-store.md describes the format.

#include "settings/registry.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv {

struct StoreValue {
    std::string name;
    RegType type = kRegNone;
    std::string data;
};

struct StoreKey {
    std::string path; // names joined by '\'; empty for the root itself
    std::vector<StoreValue> values;
};

// Every key of one root, in the order they were first created. A key's
// parents are always present before it. Keys are found through an index of
// their case-folded paths, so a store of many keys reads in linear time.
class Store {
public:
    Store(); // holds the root key only

    // Key and value names compare without regard to ASCII case, as in the registry.
    StoreKey* FindKey(std::string_view path);
    // Adds the key and its missing parents; returns the key and whether
    // anything was added.
    StoreKey& AddKey(std::string_view path, bool* added);
    static StoreValue* FindValue(StoreKey& key, std::string_view name);

    const std::vector<StoreKey>& Keys() const { return keys_; }

private:
    std::vector<StoreKey> keys_;
    std::unordered_map<std::string, std::size_t> index_; // folded path -> position in keys_
};

// Whether path is a usable key path: names separated by single backslashes,
// none empty, no zero byte; the empty path is the root.
bool ValidKeyPath(std::string_view path);
bool SameName(std::string_view a, std::string_view b);
// The form in which names that are the same compare equal byte for byte.
std::string FoldedName(std::string_view name);

// The file's text for a store.
std::string FormatStore(const Store& store);

// Parses the file's text. On failure returns false and gives the 1-based
// number of the first line that could not be read; store is then unchanged.
bool ParseStore(std::string_view text, Store& store, std::size_t* badLine = nullptr);

// The escaping of names and data: printable ASCII as is, '\' as "\\", '"' as
// "\"", every other byte as "\xHH".
std::string EscapeBytes(std::string_view bytes);

} // namespace qv

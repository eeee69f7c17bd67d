#pragma once
// The menu as JSON: an array of {"label", "url", "target"} objects, a
// separator as {"separator": true}, a submenu's items under "children".
// Item text bytes that are not UTF-8 go out as escapes that the importer
// turns back into the same bytes. The shape is in docs/import-export.md.

#include "base/file_io.h"
#include "model/menu_events.h"
#include "model/menu_tree.h"

#include <string>
#include <string_view>

namespace qv {

class JsonMenuWriter final : public MenuEventSink {
public:
    explicit JsonMenuWriter(ByteSink& out) : out_(out) {}
    void Begin();
    void EnterItem(std::int64_t level, std::string_view text, bool hasChildren) override;
    void LeaveItem(std::int64_t level) override;
    void End();

private:
    void Indent(std::int64_t level);

    ByteSink& out_;
    bool firstInList_ = true;
    std::string scratch_;
};

// The whole tree as JSON. Iterative: any depth.
void WriteJsonMenu(const MenuTree& tree, ByteSink& out);

// Writes the JSON under fileName, replacing an existing file only once the new
// one is complete. Throws EFCreateError "Cannot create file %s" or EInOutError.
void GenerateJsonFile(const MenuTree& tree, const std::string& fileName);

// Appends bytes as the inside of a JSON string: valid UTF-8 as it is (but for
// '"', '\\' and controls, which are escaped), and every byte that is not part
// of valid UTF-8 as \udcXX, XX being the byte in hex (the reader's way back).
void AppendJsonString(std::string& out, std::string_view bytes);

} // namespace qv

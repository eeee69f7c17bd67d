#pragma once
// The parameter file: one HTML PARAM element named DATA whose value spells
// the whole menu in brace syntax, one item a line, CR LF after every line.

#include "base/file_io.h"
#include "model/menu_events.h"
#include "model/menu_tree.h"

#include <cstdint>
#include <string>

namespace qv {

inline constexpr std::string_view kParamOpeningLine = "<PARAM NAME=\"DATA\" VALUE=\"";
inline constexpr std::string_view kParamClosingLine = "\">";

// Writes the file from a stream of menu events: Begin writes the opening
// line, End the closing line, the events every item between them. A
// separator's subtree is left out, whether or not its events arrive.
class ParameterFileWriter final : public MenuEventSink {
public:
    // firstNesting is the nesting number of level 0 (1 for a whole file).
    explicit ParameterFileWriter(ByteSink& out, std::int64_t firstNesting = 1)
        : out_(out), firstNesting_(firstNesting)
    {
    }
    void Begin();
    void End();
    void EnterItem(std::int64_t level, std::string_view text, bool hasChildren) override;
    void LeaveItem(std::int64_t level) override;

private:
    void Indent(std::int64_t level);

    ByteSink& out_;
    std::int64_t firstNesting_;
    std::int64_t skipFrom_ = -1; // level of the separator whose subtree is skipped
    std::string line_;
};

// Writes the chain of siblings starting at first, each with its subtree, at
// the given nesting number (1 for the top level). Iterative: any depth.
void WriteMenuItems(const MenuTree& tree, Item first, std::int32_t nesting, ByteSink& out);

// The whole file: opening line, every item, closing line.
void WriteParameterData(const MenuTree& tree, ByteSink& out);

// Writes the parameter file under fileName, replacing an existing file only
// once the new one is complete. Throws EFCreateError "Cannot create file %s"
// when it cannot be created, EInOutError when a write fails; on failure an
// existing file is left as it was.
void GenerateParameterFile(const MenuTree& tree, const std::string& fileName);

} // namespace qv

#pragma once
// The parameter file: one HTML PARAM element named DATA whose value spells
// the whole menu in brace syntax, one item a line, CR LF after every line.

#include "base/file_io.h"
#include "model/menu_tree.h"

#include <cstdint>
#include <string>

namespace qv {

inline constexpr std::string_view kParamOpeningLine = "<PARAM NAME=\"DATA\" VALUE=\"";
inline constexpr std::string_view kParamClosingLine = "\">";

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

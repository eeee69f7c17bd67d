#include "project/project_text.h"

#include "project/project_file.h"

namespace qv {

std::string ProjectTextOf(const ItemPack& pack)
{
    std::string out;
    ItemPack::Reader reader(pack);
    std::size_t level = 0;
    std::string_view text;
    while (reader.Next(level, text)) {
        out.append(level, '\t');
        out += text;
        out += "\r\n";
    }
    return out;
}

ItemPack ItemPackOfProjectText(std::string_view text)
{
    // A scratch tree checks the levels with the project file's own reader,
    // so the rules and the message cannot drift apart.
    MenuTree scratch;
    ParseProjectData(scratch, text);
    return *ItemPack::OfTree(scratch);
}

} // namespace qv

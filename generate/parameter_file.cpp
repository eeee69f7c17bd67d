#include "generate/parameter_file.h"

namespace qv {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Texts up to this size are put into one line with their braces.
constexpr std::size_t kCopiedText = 64 * 1024;

} // namespace

void ParameterFileWriter::Indent(std::int64_t level)
{
    // 2 * nesting + 1 spaces; the nesting number is held as 64 bits so that
    // no depth can overflow it.
    line_.append(static_cast<std::size_t>(2 * (level + firstNesting_) + 1), ' ');
}

void ParameterFileWriter::Begin()
{
    line_.assign(kParamOpeningLine);
    line_ += kLineEnd;
    out_.Write(line_);
}

void ParameterFileWriter::End()
{
    line_.assign(kParamClosingLine);
    line_ += kLineEnd;
    out_.Write(line_);
}

void ParameterFileWriter::EnterItem(std::int64_t level, std::string_view text, bool hasChildren)
{
    if (skipFrom_ >= 0)
        return;
    // Each item goes out in one call: at a million items the calls count.
    line_.clear();
    Indent(level);
    if (IsSeparatorText(text)) {
        line_ += "{HR}";
        line_ += kLineEnd;
        if (hasChildren)
            skipFrom_ = level;
    } else if (hasChildren) {
        // The submenu's label and '*'; its first child follows on this line.
        const auto star = text.find('*');
        line_ += '{';
        if (star != std::string_view::npos)
            line_ += text.substr(0, star + 1);
    } else if (text.size() > kCopiedText) {
        // A huge text goes out as it is rather than through another copy.
        line_ += '{';
        out_.Write(line_);
        out_.Write(text);
        line_.assign("}");
        line_ += kLineEnd;
    } else {
        line_ += '{';
        line_ += text;
        line_ += '}';
        line_ += kLineEnd;
    }
    out_.Write(line_);
}

void ParameterFileWriter::LeaveItem(std::int64_t level)
{
    if (skipFrom_ >= 0) {
        if (level == skipFrom_)
            skipFrom_ = -1;
        return;
    }
    line_.clear();
    Indent(level);
    line_ += '}';
    line_ += kLineEnd;
    out_.Write(line_);
}

void WriteMenuItems(const MenuTree& tree, Item first, std::int32_t nesting, ByteSink& out)
{
    ParameterFileWriter writer(out, nesting);
    WalkMenuItems(tree, first, 0, writer);
}

void WriteParameterData(const MenuTree& tree, ByteSink& out)
{
    WriteMenuTree<ParameterFileWriter>(tree, out);
}

void GenerateParameterFile(const MenuTree& tree, const std::string& fileName)
{
    WriteMenuFile<ParameterFileWriter>(tree, fileName);
}

} // namespace qv

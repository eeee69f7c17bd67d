#include "project/project_file.h"

#include "base/exceptions.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#  include <emmintrin.h>
#endif

namespace qv {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Finds the first CR, LF or NUL in [p, end): a project file is mostly short
// runs of plain text between line ends, so the scan looks at 16 bytes at a
// time where the processor offers it, else at 8.
const char* FindLineEnd(const char* p, const char* end)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, nul));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit)))
            return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    // Marks the first zero byte of w exactly (later marks may be false).
    const auto zeroBytes = [](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        const std::uint64_t mask =
            zeroBytes(w) | zeroBytes(w ^ (kOnes * '\n')) | zeroBytes(w ^ (kOnes * '\r'));
        if (mask != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return p + std::countr_zero(mask) / 8;
            break;
        }
        p += 8;
    }
    while (p != end && *p != '\n' && *p != '\r' && *p != '\0')
        ++p;
    return p;
}

} // namespace

void ProjectFileWriter::EnterItem(std::int64_t level, std::string_view text, bool)
{
    // Each line is put together first and handed over whole: one call per
    // item instead of three matters at a million items.
    line_.assign(static_cast<std::size_t>(level), '\t');
    line_ += text;
    line_ += kLineEnd;
    out_.Write(line_);
}

void WriteProjectData(const MenuTree& tree, ByteSink& out)
{
    WriteMenuTree<ProjectFileWriter>(tree, out);
}

void SaveProjectFile(const MenuTree& tree, const std::string& fileName)
{
    WriteMenuFile<ProjectFileWriter>(tree, fileName);
}

void ProjectEventReader::DeliverPending(bool hasChildren)
{
    hasPending_ = false;
    ++items_;
    sink_.EnterItem(pendingLevel_, pending_, hasChildren);
}

void ProjectEventReader::Line(std::string_view line)
{
    std::size_t indentEnd = 0;
    while (indentEnd != line.size() && (line[indentEnd] == '\t' || line[indentEnd] == ' '))
        ++indentEnd;
    const auto indent = static_cast<std::int64_t>(indentEnd);
    const std::string_view text = line.substr(indentEnd);

    if (!hasPending_ && items_ == 0) {
        // The first line lands at the top level whatever its indentation.
        pending_ = text;
        pendingLevel_ = 0;
        hasPending_ = true;
        return;
    }
    // Compared with the level of the item before, not with that line's
    // indentation: the two differ only for an indented first line.
    const std::int64_t level = pendingLevel_;
    if (indent > level + 1) {
        DeliverPending(false);
        ended_ = true;
        throw ETreeViewError(
            FormatText("Invalid level (%d) for item \"%s\"", static_cast<long long>(indent), text));
    }
    DeliverPending(indent == level + 1);
    for (std::int64_t open = level - 1; open >= indent; --open)
        sink_.LeaveItem(open);
    pending_ = text;
    pendingLevel_ = indent;
    hasPending_ = true;
}

void ProjectEventReader::KeepPending()
{
    // The look-ahead line outlives the bytes it was seen in.
    const auto within = [this](const std::string& s) {
        return pending_.data() >= s.data() && pending_.data() + pending_.size() <= s.data() + s.size();
    };
    if (!hasPending_ || within(pendingStore_))
        return;
    if (within(partial_)) {
        // A line put together from pieces changes hands instead of being
        // copied: a single huge line is held once, not twice.
        const auto offset = static_cast<std::size_t>(pending_.data() - partial_.data());
        const std::size_t size = pending_.size();
        pendingStore_.swap(partial_);
        pending_ = std::string_view(pendingStore_).substr(offset, size);
        return;
    }
    pendingStore_.assign(pending_);
    pending_ = pendingStore_;
}

bool ProjectEventReader::Feed(std::string_view bytes)
{
    if (ended_)
        return false;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    if (afterCr_ && p != end) {
        afterCr_ = false;
        if (*p == '\n')
            ++p;
    }
    while (p != end) {
        const char* lineEnd = FindLineEnd(p, end);
        if (lineEnd == end) {
            // pending_ never points into partial_ here (KeepPending below).
            partial_.append(p, end);
            break;
        }
        const char stop = *lineEnd;
        if (partial_.empty()) {
            // A NUL byte ends the text; what stands before it on its line is
            // still a line, but a NUL right after a line end starts none.
            if (stop != '\0' || lineEnd != p)
                Line(std::string_view(p, static_cast<std::size_t>(lineEnd - p)));
        } else {
            partial_.append(p, lineEnd);
            Line(partial_);
            KeepPending();
            partial_.clear();
        }
        if (stop == '\0') {
            ended_ = true;
            break;
        }
        p = lineEnd + 1;
        // CR LF is one line end; LF CR is two, so a CR after an LF is left
        // to end the empty line that follows.
        if (stop == '\r') {
            if (p == end)
                afterCr_ = true;
            else if (*p == '\n')
                ++p;
        }
    }
    KeepPending();
    return !ended_;
}

void ProjectEventReader::Finish()
{
    if (!ended_ && !partial_.empty()) {
        Line(partial_);
        KeepPending();
        partial_.clear();
    }
    ended_ = true;
    if (!hasPending_)
        return;
    const std::int64_t level = pendingLevel_;
    DeliverPending(false);
    for (std::int64_t open = level - 1; open >= 0; --open)
        sink_.LeaveItem(open);
}

void ReadProjectEvents(std::string_view data, MenuEventSink& sink)
{
    ProjectEventReader reader(sink);
    reader.Feed(data);
    reader.Finish();
}

void ParseProjectData(MenuTree& tree, std::string_view data)
{
    MenuTreeBuilder builder(tree);
    ReadProjectEvents(data, builder);
}

void LoadProjectFile(MenuTree& tree, const std::string& fileName)
{
    // Everything that can go wrong with the file itself happens before the
    // tree is touched.
    const FileText text = ReadFileText(fileName);
    MenuTree::BulkUpdate bulk(tree);
    tree.ClearItems();
    ParseProjectData(tree, text.View());
}

} // namespace qv

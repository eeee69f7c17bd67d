#include "base/exceptions.h"
#include "generate/parameter_file.h"
#include "model/menu_events.h"
#include "project/project_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using test::Shape;

// Spells a stream: "A" entered as a leaf, "A+" entered with children, ")"
// for a LeaveItem; each with its level, e.g. "0:A+ 1:B ) 0:C".
class Recorder final : public MenuEventSink {
public:
    void EnterItem(std::int64_t level, std::string_view text, bool hasChildren) override
    {
        Add(std::to_string(level) + ":" + std::string(text) + (hasChildren ? "+" : ""));
    }
    void LeaveItem(std::int64_t level) override { Add(std::to_string(level) + ")"); }
    std::string events;

private:
    void Add(const std::string& event) { events += (events.empty() ? "" : " ") + event; }
};

// Feeds bytes in pieces of the given size (0: all at once), as a pipe might
// deliver them; returns the events, or the error's message after "!".
std::string ReadInPieces(std::string_view bytes, std::size_t piece)
{
    Recorder recorder;
    ProjectEventReader reader(recorder);
    try {
        if (piece == 0) {
            reader.Feed(bytes);
        } else {
            for (std::size_t at = 0; at < bytes.size() && reader.Feed(bytes.substr(at, piece)); at += piece) {
            }
        }
        reader.Finish();
    } catch (const ETreeViewError& error) {
        recorder.events += " !" + error.Message();
    }
    return recorder.events;
}

TEST(ProjectEventReader, EventsWhateverThePiecesTheBytesArriveIn)
{
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        const char* events;
    };
    const Case cases[] = {
        {"", ""},
        {"A\r\n\tB\r\n\t\tC\r\nD\r\n", "0:A+ 1:B+ 2:C 1) 0) 0:D"},
        {"A\r\n\tB\r\n\t\tC", "0:A+ 1:B+ 2:C 1) 0)"},
        // An indented first line sits at the top; the next line is measured
        // against its item, not its indentation.
        {"\t\tA\r\n\tB\r\n", "0:A+ 1:B 0)"},
        // Blanks indent like tabs; LF alone, CR alone, and LF CR as two ends.
        {"A\n B\r  C\n\rD", "0:A+ 1:B+ 2:C 1) 0) 0: 0:D"},
        {"A\r\n\r\n", "0:A 0:"},
        // A NUL ends the text: the line it cuts still counts, one right after
        // a line end does not, and nothing after it is read.
        {"A\r\n\tB\0\t\tjunk\r\n"s, "0:A+ 1:B 0)"},
        {"A\r\n\0\tB\r\n"s, "0:A"},
        {"\0A"s, ""},
        // Lines long enough to be scanned many bytes at a time, each ending
        // at a different offset of its block.
        {"Label*some/long/url.html\r\n\tSecond*another/long/url.html\nThird line, thirty bytes long!\rx",
         "0:Label*some/long/url.html+ 1:Second*another/long/url.html 0) 0:Third line, thirty bytes long! "
         "0:x"},
        {"Twenty-one byte text!\0 not read"s, "0:Twenty-one byte text!"},
        {"Seventeen bytes!!\r\n\tNine byte\r\n", "0:Seventeen bytes!!+ 1:Nine byte 0)"},
        // Too deep: the items before are out (the last without children),
        // nothing is left, and the message names the indentation and text.
        {"A\r\n\tB\r\n\t\t\tC\r\nD\r\n", "0:A+ 1:B !Invalid level (3) for item \"C\""},
        {"A\r\n\t\tB", "0:A !Invalid level (2) for item \"B\""},
    };
    for (const auto& c : cases) {
        for (std::size_t piece : {0, 1, 2, 3, 5}) {
            SCOPED_TRACE(testing::Message()
                         << "bytes " << testing::PrintToString(c.bytes) << ", pieces of " << piece);
            EXPECT_EQ(ReadInPieces(c.bytes, piece), c.events);
        }
    }
}

TEST(MenuEvents, WalkOfATreeMatchesTheReaderAndBuildsItBack)
{
    const std::string project = "A\r\n\tB\r\n\tC\r\n\t\tD\r\n\t\t\tE\r\n\tF\r\nG\r\n\tH\r\n";
    MenuTree tree;
    ParseProjectData(tree, project);
    ASSERT_EQ(Shape(tree), "A[B C[D[E]] F] G[H]");

    Recorder walked;
    WalkMenuTree(tree, walked);
    EXPECT_EQ(walked.events, ReadInPieces(project, 0));
    EXPECT_EQ(walked.events, "0:A+ 1:B 1:C+ 2:D+ 3:E 2) 1) 1:F 0) 0:G+ 1:H 0)");

    // A chain of siblings from the middle, at the level given: it stops
    // where that chain ends and climbs no higher than it started.
    Recorder chain;
    WalkMenuItems(tree, tree.ChildAt(tree.FirstTopLevelItem(), 1), 5, chain);
    EXPECT_EQ(chain.events, "5:C+ 6:D+ 7:E 6) 5) 5:F");

    // The builder puts a stream back as the same tree, after what is there.
    MenuTree copy;
    copy.AppendChildItem(nullptr, "X");
    MenuTreeBuilder builder(copy);
    WalkMenuTree(tree, builder);
    EXPECT_EQ(Shape(copy), "X A[B C[D[E]] F] G[H]");

    Recorder empty;
    MenuTree none;
    WalkMenuTree(none, empty);
    EXPECT_EQ(empty.events, "");
}

// The writers fed straight from a project's bytes write what they write from
// the loaded tree, byte for byte; a separator's children, which the reader
// cannot tell apart from any other, are left out all the same.
TEST(MenuEvents, WritersFedFromBytesMatchTheTreePath)
{
    const std::string projects[] = {
        "Home*index.html\r\nProducts*p.html\r\n\tTools*t.html*main\r\n\t---------------------\r\n"
        "\tArchive*a.html\r\n\t\tOld*o.html\r\nContact*c.html\r\n",
        "---------------------\r\n\tHidden*h.html\r\n\t\tDeeper*d.html\r\n\t---------------------\r\n"
        "\t\tX*x\r\nAfter*after.html\r\n\t---------------------\r\n\t\tY*y\r\n\tZ*z\r\n",
        "NoStar\r\n\tChild*c\r\n\t\tGrandchild\r\n",
    };
    for (const auto& project : projects) {
        SCOPED_TRACE(project);
        MenuTree tree;
        ParseProjectData(tree, project);

        StringSink fromTree;
        WriteParameterData(tree, fromTree);
        StringSink fromBytes;
        ParameterFileWriter param(fromBytes);
        param.Begin();
        ReadProjectEvents(project, param);
        param.End();
        EXPECT_EQ(fromBytes.data, fromTree.data);

        StringSink saved;
        ProjectFileWriter writer(saved);
        writer.Begin();
        ReadProjectEvents(project, writer);
        writer.End();
        EXPECT_EQ(saved.data, project);
    }
}

// A text far longer than the pieces it arrives in, and than the writer puts
// into one line, comes out whole and in place.
TEST(MenuEvents, HugeTextThroughPiecesAndWriter)
{
    const std::string text = "Big*" + std::string(200000, 'x') + "*frame";
    const std::string project = "Top*t\r\n\t" + text + "\r\nEnd*e";
    StringSink out;
    ParameterFileWriter writer(out);
    ProjectEventReader reader(writer);
    writer.Begin();
    for (std::size_t at = 0; at < project.size(); at += 4096)
        reader.Feed(std::string_view(project).substr(at, 4096));
    reader.Finish();
    writer.End();
    EXPECT_EQ(out.data, std::string(kParamOpeningLine) + "\r\n   {Top*     {" + text +
                            "}\r\n   }\r\n   {End*e}\r\n" + std::string(kParamClosingLine) + "\r\n");
}

} // namespace
} // namespace qv

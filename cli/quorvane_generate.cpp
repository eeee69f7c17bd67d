// quorvane-generate: turns a project file into the applet's parameter file,
// for build scripts and terminals.
//
// The project streams through: its bytes become menu events, the events
// become output, and no tree is built, so memory stays bounded by the depth
// of the menu and its longest line, whatever the number of items. Nothing
// goes out on an error: a file target is replaced only once the new file is
// complete, and before a byte goes to standard output (or any device or
// pipe) the whole project has been checked.

#include "base/exceptions.h"
#include "base/file_io.h"
#include "generate/html_menu.h"
#include "generate/parameter_file.h"
#include "model/menu_events.h"
#include "model/menu_tree.h"
#include "project/project_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#  include <fcntl.h>
#  include <io.h>
#endif

namespace qv {
namespace {

constexpr std::string_view kProgram = "quorvane-generate";
constexpr std::string_view kUsage = "Usage: quorvane-generate [--format=FORMAT] PROJECT [PARAM]\n";

enum ExitCode : int { kSuccess = 0, kFailure = 1, kWrongUsage = 2 };

// A writer of one output format, driven alike whatever its kind.
class OutputWriter {
public:
    virtual ~OutputWriter() = default;
    virtual MenuEventSink& Events() = 0;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

// Any writer with Begin(), End() and the event calls.
template <typename Writer> class EventWriter final : public OutputWriter {
public:
    explicit EventWriter(ByteSink& out) : writer_(out) {}
    MenuEventSink& Events() override { return writer_; }
    void Begin() override { writer_.Begin(); }
    void End() override { writer_.End(); }

private:
    Writer writer_;
};

// The HTML fragment is still written from a whole tree: the events build one
// and End writes it, so this format's memory grows with the menu.
class HtmlThroughTree final : public OutputWriter {
public:
    explicit HtmlThroughTree(ByteSink& out) : out_(out) {}
    MenuEventSink& Events() override { return builder_; }
    void Begin() override {}
    void End() override { WriteHtmlMenu(tree_, out_); }

private:
    // The process ends right after the output, so the tree is left to the
    // system rather than freed item by item. Held by a static, it is not a
    // leak to leak checkers.
    static MenuTree& LeftToTheSystem()
    {
        static MenuTree* const tree = new MenuTree;
        return *tree;
    }

    ByteSink& out_;
    MenuTree& tree_ = LeftToTheSystem();
    MenuTreeBuilder builder_{tree_};
};

template <typename Writer> std::unique_ptr<OutputWriter> Make(ByteSink& out)
{
    return std::make_unique<Writer>(out);
}

// One kind of output. Another writer joins by adding a row to kFormats.
struct OutputFormat {
    std::string_view name;
    std::string_view summary;
    std::unique_ptr<OutputWriter> (*makeWriter)(ByteSink&);
};

constexpr OutputFormat kFormats[] = {
    {"param", "the parameter file, one PARAM element named DATA", Make<EventWriter<ParameterFileWriter>>},
    {"html", "a self-contained HTML popup menu to paste into a page", Make<HtmlThroughTree>},
};

const OutputFormat* FindFormat(std::string_view name)
{
    for (const auto& format : kFormats)
        if (format.name == name)
            return &format;
    return nullptr;
}

struct Options {
    const OutputFormat* format = &kFormats[0];
    std::string project;
    std::optional<std::string> output; // none, or "-": standard output
    bool help = false;
};

struct UsageError {
    std::string problem;
};

Options ParseArguments(const std::vector<std::string_view>& args)
{
    Options options;
    std::vector<std::string_view> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--format" || arg.starts_with("--format=")) {
            std::string_view name;
            if (arg == "--format") {
                if (++i == args.size())
                    throw UsageError{"option '--format' needs a value"};
                name = args[i];
            } else {
                name = arg.substr(std::string_view("--format=").size());
            }
            options.format = FindFormat(name);
            if (options.format == nullptr)
                throw UsageError{"unknown format '" + std::string(name) + "'"};
        } else {
            throw UsageError{"unknown option '" + std::string(arg) + "'"};
        }
    }
    if (options.help)
        return options;
    if (operands.empty())
        throw UsageError{"missing PROJECT"};
    if (operands.size() > 2)
        throw UsageError{"too many arguments"};
    options.project = operands[0];
    if (operands.size() == 2)
        options.output = operands[1];
    return options;
}

void PrintHelp()
{
    std::string text(kUsage);
    text += "\n"
            "Reads the Quorvane project file PROJECT and writes the menu it holds to\n"
            "PARAM, or to standard output when PARAM is missing or \"-\". An existing\n"
            "PARAM is replaced only once the new file is complete; after an error it is\n"
            "left as it was, and standard output receives nothing.\n"
            "\n"
            "Options:\n"
            "  --format=FORMAT  what to write (default: " +
            std::string(kFormats[0].name) + "); FORMAT is one of:\n";
    std::size_t width = 0;
    for (const auto& format : kFormats)
        width = std::max(width, format.name.size());
    for (const auto& format : kFormats) {
        text += "                     ";
        text += format.name;
        text.append(width - format.name.size() + 2, ' ');
        text += format.summary;
        text += "\n";
    }
    text += "  -h, --help       show this help and exit\n"
            "  --               treat every later argument as a file name\n"
            "\n"
            "Exit status: 0 on success; 1 when the project cannot be loaded or the output\n"
            "cannot be written, with the reason on standard error; 2 on wrong usage.\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Standard output, in large pieces; a refused write is an error of its own,
// not a silent success.
class StandardOutput final : public ByteSink {
public:
    StandardOutput() { buffer_.reserve(kPiece); }
    void Write(std::string_view bytes) override
    {
        if (buffer_.size() + bytes.size() > kPiece)
            Flush();
        if (bytes.size() >= kPiece)
            Put(bytes);
        else
            buffer_.append(bytes);
    }
    void Finish()
    {
        Flush();
        errno = 0;
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            throw EInOutError(IoCodeFromSystemError(errno != 0 ? errno : EIO));
    }

private:
    static constexpr std::size_t kPiece = 64 * 1024;
    void Flush()
    {
        Put(buffer_);
        buffer_.clear();
    }
    static void Put(std::string_view bytes)
    {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
            throw EInOutError(IoCodeFromSystemError(errno != 0 ? errno : EIO));
    }
    std::string buffer_;
};

// Hears the events of a checking pass and nothing more.
class NoEvents final : public MenuEventSink {
public:
    void EnterItem(std::int64_t, std::string_view, bool) override {}
    void LeaveItem(std::int64_t) override {}
};

// A project read from a pipe or device is held for the checking pass up to
// this size; beyond it the user is asked to name an output file, which needs
// no such pass, rather than memory growing with an endless stream.
constexpr std::size_t kMostHeldInput = 256 * 1024 * 1024;

// The project's bytes, read once, or twice when the output cannot be taken
// back: a file is read from disk again; a pipe or device, which cannot be,
// is held in memory (up to its end or its first NUL) the first time.
class ProjectInput {
public:
    explicit ProjectInput(const std::string& path) : file_(path), path_(path) {}

    // Sends the project's events to sink; returns how many items it has.
    std::uint64_t Play(MenuEventSink& sink)
    {
        ProjectEventReader reader(sink);
        if (held_) {
            reader.Feed(*held_);
        } else {
            for (std::string_view piece = file_.Next(); !piece.empty() && reader.Feed(piece);
                 piece = file_.Next()) {
            }
        }
        reader.Finish();
        return reader.ItemCount();
    }

    // Checks the whole project before the real pass; returns how many items
    // it has.
    std::uint64_t Check()
    {
        if (file_.CanRewind()) {
            NoEvents none;
            const std::uint64_t items = Play(none);
            file_.Rewind();
            return items;
        }
        std::string held;
        for (std::string_view piece = file_.Next(); !piece.empty(); piece = file_.Next()) {
            const auto nul = piece.find('\0');
            held.append(piece.substr(0, nul));
            if (held.size() > kMostHeldInput)
                throw Exception(FormatText("%s is too big to check before writing to standard output; "
                                           "name an output file instead",
                                           path_));
            if (nul != std::string_view::npos)
                break;
        }
        held_ = std::move(held);
        NoEvents none;
        return Play(none);
    }

private:
    FileReader file_;
    std::string path_;
    std::optional<std::string> held_;
};

// The window refuses to generate an empty menu with this message; a script
// gets the same answer instead of a page with no menu.
void RequireItems(std::uint64_t items)
{
    if (items == 0)
        throw Exception("No menu data available ...");
}

// Streams the project through the format's writer into out. Unless out is a
// file that is discarded on failure, the project is checked first.
void Generate(const OutputFormat& format, ProjectInput& input, ByteSink& out, bool checkFirst)
{
    if (checkFirst)
        RequireItems(input.Check());
    const auto writer = format.makeWriter(out);
    writer->Begin();
    RequireItems(input.Play(writer->Events()));
    writer->End();
}

void Run(const Options& options)
{
    ProjectInput input(options.project);
    if (!options.output || *options.output == "-") {
        StandardOutput out;
        Generate(*options.format, input, out, true);
        out.Finish();
    } else {
        AtomicFileWriter file(*options.output);
        Generate(*options.format, input, file, file.WritesInPlace());
        file.Commit();
    }
}

void PrintError(std::string_view message)
{
    const std::string text = ErrorBoxText(message) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

int Main(int argc, char** argv)
{
#ifdef _WIN32
    // Line ends are part of the format: no translation on the way out.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    Options options;
    try {
        options = ParseArguments(std::vector<std::string_view>(argv + std::min(argc, 1), argv + argc));
    } catch (const UsageError& error) {
        const std::string text = std::string(kProgram) + ": " + error.problem + "\n" + std::string(kUsage) +
                                 "Try '" + std::string(kProgram) + " --help' for more information.\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
        return kWrongUsage;
    }
    if (options.help) {
        PrintHelp();
        return std::fflush(stdout) == 0 ? kSuccess : kFailure;
    }
    try {
        Run(options);
        return kSuccess;
    } catch (const Exception& error) {
        PrintError(error.Message());
    } catch (const std::bad_alloc&) {
        PrintError("Out of memory");
    } catch (const std::exception& error) {
        PrintError(error.what());
    }
    return kFailure;
}

} // namespace
} // namespace qv

int main(int argc, char** argv)
{
    return qv::Main(argc, argv);
}

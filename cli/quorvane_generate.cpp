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
#include "check/menu_check.h"
#include "generate/html_menu.h"
#include "generate/json_menu.h"
#include "generate/parameter_file.h"
#include "import/menu_import.h"
#include "model/menu_events.h"
#include "model/menu_tree.h"
#include "project/project_file.h"
#ifdef QV_HAVE_HTML_IMPORT
#  include "import/html_import.h"
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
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
constexpr std::string_view kVersionText = "quorvane-generate (Quorvane) " QUORVANE_VERSION "\n";

enum ExitCode : int { kSuccess = 0, kFailure = 1, kWrongUsage = 2 };

// How much of an item text an error message on the terminal quotes.
constexpr std::size_t kLongestQuotedText = 120;

// A writer of one output format, driven alike whatever its kind.
class OutputWriter {
public:
    virtual ~OutputWriter() = default;
    virtual MenuEventSink& Events() = 0;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

// Any writer with Begin(), End() and the event calls; Args are what its
// constructor takes after the sink.
template <typename Writer, auto... Args> class EventWriter final : public OutputWriter {
public:
    explicit EventWriter(ByteSink& out) : writer_(out, Args...) {}
    MenuEventSink& Events() override { return writer_; }
    void Begin() override { writer_.Begin(); }
    void End() override { writer_.End(); }

private:
    Writer writer_;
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
    {"html", "a self-contained HTML site navigation to paste into a page",
     Make<EventWriter<HtmlMenuWriter, HtmlMenuStyle::Disclosure>>},
    {"html-menubutton", "a self-contained HTML popup menu (one menu button) to paste into a page",
     Make<EventWriter<HtmlMenuWriter, HtmlMenuStyle::MenuButton>>},
    {"json", "the menu as JSON, which --from=json reads back", Make<EventWriter<JsonMenuWriter>>},
    {"project", "a Quorvane project file", Make<EventWriter<ProjectFileWriter>>},
};

// The formats --from reads besides a project file; a null reader is a format
// this build cannot read.
struct InputFormat {
    std::string_view name;
    ImportedMenu (*read)(std::string_view);
};

constexpr InputFormat kInputFormats[] = {
    {"param", ImportParameterData},
    {"json", ImportJsonMenu},
#ifdef QV_HAVE_HTML_IMPORT
    {"html", ImportHtmlMenu},
#else
    {"html", nullptr},
#endif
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
    std::string project;               // "-": standard input
    std::optional<std::string> output; // none, or "-": standard output
    const InputFormat* from = nullptr; // none: PROJECT is a project file
    bool check = false;
    std::string site;
    bool help = false;
    bool version = false;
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
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "--from" || arg.starts_with("--from=") || arg == "--site" ||
                   arg.starts_with("--site=")) {
            const bool from = arg.starts_with("--from");
            const std::string_view option = from ? "--from" : "--site";
            std::string_view value;
            if (arg == option) {
                if (++i == args.size())
                    throw UsageError{"option '" + std::string(option) + "' needs a value"};
                value = args[i];
            } else {
                value = arg.substr(option.size() + 1);
            }
            if (!from) {
                options.site = value;
                continue;
            }
            options.from = nullptr;
            for (const auto& format : kInputFormats)
                if (format.name == value)
                    options.from = &format;
            if (options.from == nullptr)
                throw UsageError{"unknown input format '" + std::string(value) + "'"};
            if (options.from->read == nullptr)
                throw UsageError{"--from=" + std::string(value) + " is not available in this build"};
        } else if (arg == "--version") {
            options.version = true;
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
    if (options.help || options.version)
        return options;
    if (operands.empty())
        throw UsageError{"missing PROJECT"};
    if (operands.size() > 2)
        throw UsageError{"too many arguments"};
    if (options.check && options.from != nullptr)
        throw UsageError{"--check reads a project file; convert other formats with --format=project first"};
    if (!options.check && !options.site.empty())
        throw UsageError{"option '--site' goes with --check"};
    if (options.check && operands.size() > 1)
        throw UsageError{"too many arguments"};
    options.project = operands[0];
    if (operands.size() == 2)
        options.output = operands[1];
    return options;
}

std::string HelpText()
{
    std::string text(kUsage);
    text += "\n"
            "Reads the Quorvane project file PROJECT (standard input when PROJECT is\n"
            "\"-\") and writes the menu it holds to PARAM, or to standard output when\n"
            "PARAM is missing or \"-\". An existing PARAM is replaced only once the new\n"
            "file is complete; after an error it is left as it was, and standard output\n"
            "receives nothing.\n"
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
    text += "  --from=FORMAT    read PROJECT as another format instead: param, json or html\n"
            "  --check          check the menu of PROJECT instead; one finding a line,\n"
            "                   PROJECT:LINE first; exit status 1 when there are findings\n"
            "  --site=DIR       with --check: relative links must name files under DIR\n"
            "  -h, --help       show this help and exit\n"
            "  --version        show the version and exit\n"
            "  --               treat every later argument as a file name\n"
            "\n"
            "Exit status: 0 on success; 1 when the project cannot be loaded or the output\n"
            "cannot be written, with the reason on standard error; 2 on wrong usage.\n";
    return text;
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

// Hands text to standard output whole; a refused write is an error.
void WriteToStandardOutput(std::string_view text)
{
    StandardOutput out;
    out.Write(text);
    out.Finish();
}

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

// Where the menu comes from: played once, or checked whole first when the
// output cannot be taken back.
class MenuInput {
public:
    virtual ~MenuInput() = default;
    // Sends the menu's events to sink; returns how many items it has.
    virtual std::uint64_t Play(MenuEventSink& sink) = 0;
    // Checks the whole menu before the real pass; returns how many items it has.
    virtual std::uint64_t Check() = 0;
};

// The project's bytes, read once, or twice when the output cannot be taken
// back: a file is read from disk again; a pipe or device, which cannot be,
// is held in memory (up to its end or its first NUL) the first time.
class ProjectInput final : public MenuInput {
public:
    // "-" is standard input.
    explicit ProjectInput(const std::string& path) : path_(path)
    {
        if (path == "-")
            file_.emplace(FileReader::kStandardInput);
        else
            file_.emplace(path);
    }

    std::uint64_t Play(MenuEventSink& sink) override
    {
        ProjectEventReader reader(sink);
        if (held_) {
            reader.Feed(*held_);
        } else {
            for (std::string_view piece = file_->Next(); !piece.empty() && reader.Feed(piece);
                 piece = file_->Next()) {
            }
        }
        reader.Finish();
        return reader.ItemCount();
    }

    std::uint64_t Check() override
    {
        if (file_->CanRewind()) {
            NoEvents none;
            const std::uint64_t items = Play(none);
            file_->Rewind();
            return items;
        }
        std::string held;
        for (std::string_view piece = file_->Next(); !piece.empty(); piece = file_->Next()) {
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
    std::optional<FileReader> file_;
    std::string path_;
    std::optional<std::string> held_;
};

// A menu of another format, read and parsed whole already.
class ImportedInput final : public MenuInput {
public:
    explicit ImportedInput(ImportedMenu menu) : menu_(std::move(menu)) {}
    std::uint64_t Play(MenuEventSink& sink) override
    {
        menu_.Feed(sink);
        return menu_.items.size();
    }
    std::uint64_t Check() override { return menu_.items.size(); }

private:
    ImportedMenu menu_;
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
void Generate(const OutputFormat& format, MenuInput& input, ByteSink& out, bool checkFirst)
{
    if (checkFirst)
        RequireItems(input.Check());
    const auto writer = format.makeWriter(out);
    writer->Begin();
    RequireItems(input.Play(writer->Events()));
    writer->End();
}

// The menu of an input in another format, read and parsed whole, with what
// it could not carry said on standard error.
ImportedMenu ReadImport(const Options& options)
{
    const std::string data = ReadWholeFile(options.project);
    ImportedMenu menu;
    try {
        menu = options.from->read(data);
    } catch (const EImportError& error) {
        throw EImportError(options.project + ": " + error.Message());
    }
    for (const std::string& note : menu.notes) {
        const std::string text = options.project + ": " + note + "\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    return menu;
}

// One finding a line, PROJECT:LINE first; true when there was none.
bool CheckProject(const Options& options)
{
    MenuTree tree;
    LoadProjectFile(tree, options.project);
    const std::vector<MenuFinding> findings = CheckMenu(tree, {options.site});
    std::string text;
    for (const MenuFinding& finding : findings)
        text += options.project + ":" + std::to_string(finding.index + 1) + ": " + finding.message + "\n";
    WriteToStandardOutput(text);
    return findings.empty();
}

int Run(const Options& options)
{
    // Writing the menu over the project it comes from would lose the project.
    if (options.output && *options.output != "-" && SameFile(options.project, *options.output))
        throw Exception("Refusing to write over the project: PARAM " + *options.output +
                        " is the same file as PROJECT " + options.project);
    if (options.check)
        return CheckProject(options) ? kSuccess : kFailure;
    std::unique_ptr<MenuInput> input;
    if (options.from != nullptr)
        input = std::make_unique<ImportedInput>(ReadImport(options));
    else
        input = std::make_unique<ProjectInput>(options.project);
    if (!options.output || *options.output == "-") {
        StandardOutput out;
        Generate(*options.format, *input, out, true);
        out.Finish();
    } else {
        AtomicFileWriter file(*options.output);
        Generate(*options.format, *input, file, file.WritesInPlace());
        file.Commit();
    }
    return kSuccess;
}

// The message, after the program's name as a terminal user expects it, in the
// words the window's error box uses. Where those words cannot tell the cause
// apart, the system's own reason follows. Messages may quote the project's item
// texts, which are anybody's bytes: a terminal gets them cut short and with
// their control characters shown.
void PrintError(std::string_view message, int systemError = 0)
{
    std::string text = ShortenQuotedText(message, kLongestQuotedText);
    if (systemError != 0)
        text += ": " + std::string(std::strerror(systemError));
    text = std::string(kProgram) + ": " + EscapeControlCharacters(ErrorBoxText(text)) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

// "Cannot open file" and "Cannot create file" read as if the file were
// missing or locked; given a folder, say so.
int FolderError(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && path != "-" && std::filesystem::is_directory(path, ec) ? EISDIR : 0;
}

// An I/O code with no text of its own in the message table ("I/O error 9") is
// the system's error number itself; 1117 stands for several and names none.
int UnnamedSystemError(const EInOutError& error)
{
    const int code = error.Code();
    return code != 1117 && InOutMessage(code).starts_with("I/O error") ? code : 0;
}

// Writes what --help or --version prints; a refused write fails the run.
int PrintAndExit(const std::string& text)
{
    try {
        WriteToStandardOutput(text);
        return kSuccess;
    } catch (const EInOutError& error) {
        PrintError(error.Message(), UnnamedSystemError(error));
        return kFailure;
    }
}

int Main(int argc, char** argv)
{
#ifdef _WIN32
    // Line ends are part of the format: no translation on the way out.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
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
    if (options.version)
        return PrintAndExit(std::string(kVersionText));
    if (options.help)
        return PrintAndExit(HelpText());
    try {
        return Run(options);
    } catch (const EFOpenError& error) {
        PrintError(error.Message(), FolderError(options.project));
    } catch (const EFCreateError& error) {
        PrintError(error.Message(), FolderError(options.output.value_or("")));
    } catch (const EInOutError& error) {
        PrintError(error.Message(), UnnamedSystemError(error));
    } catch (...) {
        PrintError(FailureMessage(std::current_exception()));
    }
    return kFailure;
}

} // namespace
} // namespace qv

int main(int argc, char** argv)
{
    return qv::Main(argc, argv);
}

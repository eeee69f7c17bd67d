// quorvane-generate: turns a project file into the applet's parameter file,
// for build scripts and terminals.
//
// The project is loaded whole before anything is written, and the output is
// made whole before it goes out: a file target is replaced only once the new
// file is complete, and standard output sees nothing when the load fails.

#include "base/exceptions.h"
#include "base/file_io.h"
#include "check/menu_check.h"
#include "generate/html_menu.h"
#include "generate/json_menu.h"
#include "generate/parameter_file.h"
#include "import/menu_import.h"
#include "model/menu_tree.h"
#include "project/project_file.h"
#ifdef QV_HAVE_HTML_IMPORT
#  include "import/html_import.h"
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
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

// How much of an item text an error message on the terminal quotes.
constexpr std::size_t kLongestQuotedText = 120;

// One kind of output. Another writer joins by adding a row to kFormats.
struct OutputFormat {
    std::string_view name;
    std::string_view summary;
    void (*writeData)(const MenuTree&, ByteSink&);          // into memory, for standard output
    void (*writeFile)(const MenuTree&, const std::string&); // replaces the file only when complete
};

constexpr OutputFormat kFormats[] = {
    {"param", "the parameter file, one PARAM element named DATA", WriteParameterData, GenerateParameterFile},
    {"html", "a self-contained HTML site navigation to paste into a page",
     [](const MenuTree& tree, ByteSink& out) { WriteHtmlMenu(tree, out); },
     [](const MenuTree& tree, const std::string& file) { GenerateHtmlFile(tree, file); }},
    {"html-menubutton", "a self-contained HTML popup menu (one menu button) to paste into a page",
     [](const MenuTree& tree, ByteSink& out) { WriteHtmlMenu(tree, out, HtmlMenuStyle::MenuButton); },
     [](const MenuTree& tree, const std::string& file) {
         GenerateHtmlFile(tree, file, HtmlMenuStyle::MenuButton);
     }},
    {"json", "the menu as JSON, which --from=json reads back", WriteJsonMenu, GenerateJsonFile},
    {"project", "a Quorvane project file", WriteProjectData, SaveProjectFile},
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
    std::string project;
    std::optional<std::string> output; // none, or "-": standard output
    const InputFormat* from = nullptr; // none: PROJECT is a project file
    bool check = false;
    std::string site;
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
    text += "  --from=FORMAT    read PROJECT as another format instead: param, json or html\n"
            "  --check          check the menu of PROJECT instead; one finding a line,\n"
            "                   PROJECT:LINE first; exit status 1 when there are findings\n"
            "  --site=DIR       with --check: relative links must name files under DIR\n"
            "  -h, --help       show this help and exit\n"
            "  --               treat every later argument as a file name\n"
            "\n"
            "Exit status: 0 on success; 1 when the project cannot be loaded or the output\n"
            "cannot be written, with the reason on standard error; 2 on wrong usage.\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Hands the whole output to standard output; a refused write is an error of
// its own, not a silent success.
void WriteToStandardOutput(std::string_view bytes)
{
    errno = 0;
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    const bool failed = written != bytes.size() || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (failed)
        throw EInOutError(IoCodeFromSystemError(errno != 0 ? errno : EIO));
}

// The menu of the input, whatever its format, in the tree. The input is read
// and parsed whole before the tree takes anything from it.
void LoadMenu(const Options& options, MenuTree& tree)
{
    if (options.from == nullptr) {
        LoadProjectFile(tree, options.project);
        return;
    }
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
    ReplaceMenuTree(tree, menu);
}

// One finding a line, PROJECT:LINE first; true when there was none.
bool CheckProject(const Options& options, const MenuTree& tree)
{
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
    // The process ends right after this, so the tree is left to the system
    // rather than freed item by item (a million items take longer to free
    // than to write). Held by a static, it is not a leak to leak checkers.
    static MenuTree* const loaded = new MenuTree;
    MenuTree& tree = *loaded;
    LoadMenu(options, tree);
    if (options.check)
        return CheckProject(options, tree) ? kSuccess : kFailure;
    // The window refuses to generate an empty menu with this message; a
    // script gets the same answer instead of a page with no menu.
    if (tree.ItemCount() == 0)
        throw Exception("No menu data available ...");
    if (!options.output || *options.output == "-") {
        StringSink sink;
        options.format->writeData(tree, sink);
        WriteToStandardOutput(sink.data);
    } else {
        options.format->writeFile(tree, *options.output);
    }
    return kSuccess;
}

// Messages may quote the project's item texts, which are anybody's bytes: a
// terminal gets them cut short and with their control characters shown.
void PrintError(std::string_view message)
{
    const std::string text =
        EscapeControlCharacters(ErrorBoxText(ShortenQuotedText(message, kLongestQuotedText))) + "\n";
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
        return Run(options);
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

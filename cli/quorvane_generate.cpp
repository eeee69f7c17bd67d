// quorvane-generate: turns a project file into the applet's parameter file,
// for build scripts and terminals.
//
// The project is loaded whole before anything is written, and the output is
// made whole before it goes out: a file target is replaced only once the new
// file is complete, and standard output sees nothing when the load fails.

#include "base/exceptions.h"
#include "base/file_io.h"
#include "generate/html_menu.h"
#include "generate/parameter_file.h"
#include "model/menu_tree.h"
#include "project/project_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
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

// One kind of output. Another writer joins by adding a row to kFormats.
struct OutputFormat {
    std::string_view name;
    std::string_view summary;
    void (*writeData)(const MenuTree&, ByteSink&);          // into memory, for standard output
    void (*writeFile)(const MenuTree&, const std::string&); // replaces the file only when complete
};

constexpr OutputFormat kFormats[] = {
    {"param", "the parameter file, one PARAM element named DATA", WriteParameterData, GenerateParameterFile},
    {"html", "a self-contained HTML popup menu to paste into a page", WriteHtmlMenu, GenerateHtmlFile},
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
    text += "  -h, --help       show this help and exit\n"
            "  --version        show the version and exit\n"
            "  --               treat every later argument as a file name\n"
            "\n"
            "Exit status: 0 on success; 1 when the project cannot be loaded or the output\n"
            "cannot be written, with the reason on standard error; 2 on wrong usage.\n";
    return text;
}

// Standard input read whole, in binary: the project's line ends are data.
std::string ReadStandardInput()
{
    std::string data;
    char chunk[65536];
    for (;;) {
        errno = 0;
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, stdin);
        data.append(chunk, n);
        if (n < sizeof chunk) {
            if (std::ferror(stdin))
                throw EInOutError(IoCodeFromSystemError(errno != 0 ? errno : EIO));
            return data;
        }
    }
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

void Run(const Options& options)
{
    // The process ends right after this, so the tree is left to the system
    // rather than freed item by item (a million items take longer to free
    // than to write). Held by a static, it is not a leak to leak checkers.
    static MenuTree* const loaded = new MenuTree;
    MenuTree& tree = *loaded;
    if (options.project == "-")
        ParseProjectData(tree, ReadStandardInput());
    else
        LoadProjectFile(tree, options.project);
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
}

// The message, after the program's name as a terminal user expects it, in the
// words the window's error box uses. Where those words cannot tell the cause
// apart, the system's own reason follows.
void PrintError(std::string_view message, int systemError = 0)
{
    std::string text(message);
    if (systemError != 0)
        text += ": " + std::string(std::strerror(systemError));
    text = std::string(kProgram) + ": " + ErrorBoxText(text) + "\n";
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
        Run(options);
        return kSuccess;
    } catch (const EFOpenError& error) {
        PrintError(error.Message(), FolderError(options.project));
    } catch (const EFCreateError& error) {
        PrintError(error.Message(), FolderError(options.output.value_or("")));
    } catch (const EInOutError& error) {
        PrintError(error.Message(), UnnamedSystemError(error));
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

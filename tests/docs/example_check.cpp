#include "example_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <system_error>

#include "engine_paths.h"
#include "support/own_program.h"
#include "support/shell_command.h"

namespace quillet::doc_examples {

namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;
using test_support::shellWord;

// Enough for any file an example makes; a file that runs on (a device, say) is cut there.
constexpr std::size_t kMostBytesRead = std::size_t{1} << 20;

std::string readAtMost(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The buffer starts at the full limit and is cut to what was read. A shorter file ends the
    // read early, which is no error here, and a file that cannot be opened gives an empty string.
    std::string content(kMostBytesRead, '\0');
    in.read(&content[0], static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(in.gcount()));
    return content;
}

// The text's lines without their line ends: LF, or CR LF as text mode writes them on Windows.
Lines linesOf(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    // Empty lines within the text are kept, but the line end after the last line adds none:
    // "a\n\nb\n" gives "a", "" and "b".
    for (std::string line; std::getline(in, line);) {
#ifdef _WIN32
        if (!line.empty() && line.back() == '\r') line.pop_back();
#endif
        lines.push_back(line);
    }
    return lines;
}

// Time stamps show the time of the run: any digits stand for any others.
Lines masked(Lines lines) {
    static const std::regex kDate(R"(\d{4}\.\d{2}\.\d{2})");
    static const std::regex kTime(R"(\d{2}\.\d{2}\.\d{2})");
    static const std::regex kLocaleDate(R"(\d{2}/\d{2}/\d{2})");
    static const std::regex kLocaleTime(R"(\d{2}:\d{2}:\d{2})");
    static const std::regex kMilliseconds(R"((hh[.:]mm[.:]ss)\.\d{3})");
    for (std::string& line : lines) {
        line = std::regex_replace(line, kDate, "YYYY.MM.DD");
        line = std::regex_replace(line, kTime, "hh.mm.ss");
        line = std::regex_replace(line, kLocaleDate, "MM/DD/YY");
        line = std::regex_replace(line, kLocaleTime, "hh:mm:ss");
        line = std::regex_replace(line, kMilliseconds, "$1.mmm");
    }
    return lines;
}

std::string shown(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n    " + line;
    return text;
}

std::string fault(int line, const std::string& what) {
    return std::to_string(line) + ": " + what;
}

struct Outcome {
    int status;  // the exit code, or -1 when quillet-run did not exit
    Lines out;
    std::string err;
};

// quillet-run with `arguments`, in `folder`, its output kept beside the folder.
Outcome runQuilletRun(const Runner& runner, const Lines& arguments, const fs::path& folder) {
    const std::string out = folder.string() + ".stdout";
    const std::string err = folder.string() + ".stderr";
    std::string command = test_support::programCommand(runner.quilletRun);
    for (const std::string& argument : arguments) command += " " + shellWord(argument);
    command += " >" + shellWord(out) + " 2>" + shellWord(err);

    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    const int status = test_support::runShellCommand(command);
    fs::current_path(previous);
    return {status, linesOf(readAtMost(out)), readAtMost(err)};
}

fs::path freshFolder(const Runner& runner, const std::string& name) {
    const fs::path folder = fs::path(runner.workFolder) / name;
    std::error_code ignored;
    // Files left from an earlier run would be appended to, or pass for files this run made.
    // Failing to remove them is ignored, while failing to create the folder throws.
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    return folder;
}

// Whether a result as quillet-run shows it ("0 LOG_OK", "1", "\"game.log\"") is what the
// claim names: the whole of it, or for a code its number or its name.
bool answers(const std::string& result, const std::string& claim) {
    if (result == claim) return true;
    // A string has to match as a whole. For a code such as "0 LOG_OK" the claims "0" and "LOG_OK"
    // both hold; for a plain "1" the name stays empty. The claim must not be empty, which the
    // caller sees to.
    if (claim.front() == '"') return false;
    std::istringstream words(result);
    std::string number;
    std::string name;
    words >> number >> name;
    return claim == number || claim == name;
}

void checkScript(const Example& example, const Runner& runner, const std::string& name,
                 std::vector<std::string>& faults) {
    const fs::path folder = freshFolder(runner, name);
    const std::string script = "example.calls";
    {
        // The enclosing block closes the file, so that its content is written out before
        // quillet-run reads it.
        std::ofstream file(folder / script, std::ios::binary);
        for (const std::string& line : example.script) file << line << "\n";
    }
    const Outcome outcome = runQuilletRun(runner, {script}, folder);
    // For a script, anything on the error output counts as a failure, even with exit code 0.
    if (outcome.status != 0 || !outcome.err.empty()) {
        faults.push_back(fault(
            example.line,
            "quillet-run exited with " + std::to_string(outcome.status) + ": " + outcome.err));
        return;
    }
    Lines results;
    for (const std::string& line : outcome.out) {
        // The last arrow is the one before the answer, since a logged text may hold one too:
        // log(LOG_LEVEL_INFO, "a -> b") -> 0 LOG_OK. Lines without an arrow are no results.
        const std::size_t arrow = line.rfind(" -> ");
        if (arrow != std::string::npos) results.push_back(line.substr(arrow + 4));
    }
    // Results and calls are matched by position, so with different counts the comparison below
    // would blame the wrong lines.
    if (results.size() != example.calls.size()) {
        faults.push_back(fault(example.line, "quillet-run showed " +
                                                 std::to_string(results.size()) + " results for " +
                                                 std::to_string(example.calls.size()) +
                                                 " calls:" + shown(outcome.out)));
        return;
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Claim& call = example.calls[i];
        // A call without a claim still takes its place in the list, to keep the positions in step.
        if (!call.text.empty() && !answers(results[i], call.text)) {
            faults.push_back(fault(
                call.line, "the call answers " + results[i] + ", the text says " + call.text));
        }
    }
    for (const FileClaim& file : example.files) {
        // Where quillet-run's stand-in engine puts a name with a location token.
        const fs::path path = folder / plugin_host::resolveAsEngine({}, file.name);
        if (!fs::exists(path)) {
            faults.push_back(fault(file.line, file.name + " was not made"));
            continue;
        }
        const Lines holds = masked(linesOf(readAtMost(path)));
        const Lines says = masked(file.lines);
        if (holds != says) {
            faults.push_back(fault(file.line, file.name + " holds:" + shown(holds) +
                                                  "\n  the text says:" + shown(says)));
        }
    }
}

bool isElision(const std::string& line) {
    return line == "...";
}

void checkTranscript(const Example& example, const Runner& runner, const std::string& name,
                     std::vector<std::string>& faults) {
    Lines arguments;
    for (const std::string& argument : example.arguments) {
        // An option, or its value ("--engine-version 26"), stands as written.
        const bool option = !argument.empty() && argument[0] == '-';
        // The run's current folder is an empty one, so a file of the source tree, such as
        // examples/demo.calls, has to be passed with its root in front.
        const std::string file = runner.sourceRoot + "/" + argument;
        arguments.push_back(option || !fs::exists(file) ? argument : file);
    }
    const Outcome outcome = runQuilletRun(runner, arguments, freshFolder(runner, name));
    if (outcome.status != 0) {
        faults.push_back(fault(
            example.line,
            "quillet-run exited with " + std::to_string(outcome.status) + ": " + outcome.err));
        return;
    }
    // The runs of lines between the elisions, each found after the one before; the first at
    // the start and the last at the end unless an elision stands there.
    const Lines printed = masked(outcome.out);
    const Lines expected = masked(example.output);
    std::size_t at = 0;  // in printed
    // Each pass moves `i` itself, by one past an elision or to the end of a run. With "A", "...",
    // "C", "..." shown and A, B, C, D printed, A matches at 0, C is searched from 1 and found at
    // 2, and the closing elision covers D.
    for (std::size_t i = 0; i < expected.size();) {
        if (isElision(expected[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < expected.size() && !isElision(expected[end])) ++end;
        const Lines run(expected.begin() + static_cast<std::ptrdiff_t>(i),
                        expected.begin() + static_cast<std::ptrdiff_t>(end));
        // A run ends at an elision or at the end of the list, so one that starts after index 0 has
        // an elision just before it.
        const bool anywhere = i > 0;
        std::size_t found = at;
        auto matchesAt = [&](std::size_t p) {
            // The length is checked first, so that the comparison never reads past the printed
            // lines.
            return p + run.size() <= printed.size() &&
                   std::equal(run.begin(), run.end(),
                              printed.begin() + static_cast<std::ptrdiff_t>(p));
        };
        while (anywhere && found < printed.size() && !matchesAt(found)) ++found;
        const int line = example.line + 1 + static_cast<int>(i);
        if (!matchesAt(found)) {
            faults.push_back(fault(line, "quillet-run does not print these lines there:" +
                                             shown(run) + "\n  it printed:" + shown(printed)));
            return;
        }
        at = found + run.size();
        i = end;
    }
    // An empty transcript claims that nothing is printed, as `at` is still 0 then.
    if ((expected.empty() || !isElision(expected.back())) && at != printed.size()) {
        faults.push_back(fault(
            example.line,
            "quillet-run prints more than the text shows:" +
                shown(Lines(printed.begin() + static_cast<std::ptrdiff_t>(at), printed.end()))));
    }
}

}  // namespace

// An empty result means that the example holds. `name` becomes a folder below the runner's work
// folder whose old content is deleted, so it should differ between examples.
std::vector<std::string> checkExample(const Example& example, const Runner& runner,
                                      const std::string& name) {
    std::vector<std::string> faults;
    if (example.kind == Example::Kind::Script) {
        checkScript(example, runner, name, faults);
    } else {
        checkTranscript(example, runner, name, faults);
    }
    return faults;
}

}  // namespace quillet::doc_examples

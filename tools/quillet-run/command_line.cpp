/*
 * Reads the arguments from left to right in a single pass, filling Options as it goes, and checks
 * afterwards that the chosen mode and the other options fit together. Each failure sets `error`
 * and returns false at once, so Options may then be half filled and should not be used. The usage
 * text restates the parser's rules in prose, and the two have to be changed together.
 */
#include "command_line.h"

namespace quillet::run {

// The preprocessor picks one --plugin paragraph per platform, and the compiler joins the adjacent
// literals into one string. The extern declaration in the header gives this const pointer external
// linkage; without it the name would be local to this source.
const char* const kUsage =
    "usage: quillet-run [--plugin PATH] [--with-plugin PATH]... [ENGINE OPTIONS] [--show-logs]\n"
    "                   SCRIPT\n"
    "                                                  run SCRIPT's calls ('-': stdin)\n"
    "       quillet-run [--plugin PATH] --header [FILE]        the plugin's script header\n"
    "       quillet-run [--plugin PATH] --about                the plugin's About text\n"
#ifdef _WIN32
    "  --plugin PATH  the plugin library; without it AGS_Quillet.dll, looked for as the engine\n"
    "                 does: by Windows' own search (quillet-run's folder, the system folders,\n"
    "                 the working folder, PATH), then in the working folder, then beside\n"
    "                 quillet-run.exe\n"
#else
    "  --plugin PATH  the plugin library; without it libags_quillet.so, looked for as the\n"
    "                 engine does: by its bare name (the system's library search,\n"
    "                 LD_LIBRARY_PATH included), then in the working folder, then beside\n"
    "                 quillet-run\n"
#endif
    "  --with-plugin PATH\n"
    "                 another plugin the game lists, loaded after the plugin on the same\n"
    "                 engine (its functions and header beside the plugin's; it is sent no\n"
    "                 engine events): a plugin that crashes, say\n"
    "  --show-logs    after the run, print every log file the script named (regular files\n"
    "                 only, up to 1 MiB each)\n"
    "The stand-in engine is of interface 30, as AGS 3.6.2 and later are, and resolves the\n"
    "location tokens at the start of a file name as the engine does:\n"
    "  --save-dir DIR the folder of $SAVEGAMEDIR$, the player's saves (default: saves)\n"
    "  --data-dir DIR the folder of $APPDATADIR$, shared by all players (default: appdata)\n"
    "                 ($INSTALLDIR$ is the game's folder: the working folder)\n"
    "  --engine-version N|RELEASE\n"
    "                 an engine of interface N instead (25 is AGS 3.5.1, 26 is 3.6.0, whose\n"
    "                 engine resolves no token, 28 is 3.6.1), or of a release from 3.5.1 on\n"
    "                 (3.6.0.60, 3.6.2.6, 4.0.0.1): a 64-bit engine before 3.6.2.7 keeps 32\n"
    "                 bits of a result, one before 3.6.2.4 links a member that takes '...'\n"
    "                 only under its full import name (Logger::Warn^101)\n"
    "Relative folders are the working folder's, and none is made before the plugin makes it,\n"
    "as on a fresh machine. A script that names a token, or a run given one of these options,\n"
    "first prints a line saying where the tokens lead.\n"
    "The whole script is checked before any call. Each call is printed before the plugin runs\n"
    "it, and its result when it returns.\n"
    "Exit codes: 0 the script ran (whatever the plugin answered); 2 an error: a bad command\n"
    "line or script (nothing ran then), a member called on a null handle (the script stops\n"
    "there, as the engine stops the game), a plugin that does not load, a file that cannot be\n"
    "read or written; 4 the plugin crashed: the last line of output shows the call and what\n"
    "ended it, such as '-> crashed (SIGSEGV)'.\n";

namespace {

// Leaves `version` as it was when the text does not parse, so a failed read never overwrites the
// value already there.
bool readVersion(const char* text, plugin_host::EngineVersion& version) {
    const std::optional<plugin_host::EngineVersion> read = plugin_host::EngineVersion::parse(text);
    if (read) version = *read;
    return read.has_value();
}

}  // namespace

bool parseCommandLine(int argc, char** argv, Options& options, std::string& error) {
    // Kept apart from options.script because an empty argument also counts as a script given, and
    // the string alone could not tell that from none.
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--plugin") {
            if (i + 1 >= argc) {
                error = "--plugin needs a path";
                return false;
            }
            // The next argument is taken whatever it looks like: `--plugin --about` makes
            // "--about" the path. Given twice, the last path stands.
            options.pluginPath = argv[++i];
        } else if (argument == "--with-plugin") {
            if (i + 1 >= argc) {
                error = "--with-plugin needs a path";
                return false;
            }
            // Unlike --plugin this one adds up, keeping the order of the command line.
            options.otherPlugins.push_back(argv[++i]);
        } else if (argument == "--save-dir" || argument == "--data-dir") {
            // The count is tested first, since argv[argc] is a null pointer and must not be read.
            // An empty folder name, such as an unset shell variable in quotes leaves, is refused
            // like a missing one.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = argument + " needs a folder";
                return false;
            }
            (argument == "--save-dir" ? options.folders.saves : options.folders.appData) =
                argv[++i];
            // Records that the option was given, even when its value equals the default; the
            // closing check relies on this.
            options.engineChosen = true;
        } else if (argument == "--engine-version") {
            // The version is read in place, and `i` moves past it only once it has parsed.
            if (i + 1 >= argc || !readVersion(argv[i + 1], options.engineVersion)) {
                error =
                    "--engine-version needs an interface version, 0 to 1000, or a release "
                    "from 3.5.1 on, such as 3.6.0.60";
                return false;
            }
            ++i;
            options.engineChosen = true;
        } else if (argument == "--show-logs") {
            options.showLogs = true;
        } else if (argument == "--header") {
            options.mode = Options::Mode::Header;
            // FILE is optional, so the next argument is taken only if it does not begin with '-'.
            // `--header out.h` names a file, while `--header --plugin P` leaves headerFile unset
            // and the loop reads --plugin as usual.
            if (i + 1 < argc && argv[i + 1][0] != '-') options.headerFile = argv[++i];
        } else if (argument == "--about") {
            options.mode = Options::Mode::About;
        } else if (argument == "-h" || argument == "--help") {
            options.mode = Options::Mode::Help;
            // Returning here skips the remaining arguments and the closing checks, so --help works
            // without a script. A mistake to the left of it has already been reported.
            return true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            // The size test lets a lone "-" through to become the script, meaning standard input.
            // This branch has to follow all the known options, or it would reject them.
            error = "unknown option " + argument;
            return false;
        } else if (haveScript) {
            error = "one script at a time";
            return false;
        } else {
            options.script = argument;
            haveScript = true;
        }
    }
    // Both checks wait for the end of the loop because options may come in any order: `--show-logs
    // --header` is refused just as `--header --show-logs` is.
    if (options.mode == Options::Mode::Script && !haveScript) {
        error = "no script given";
        return false;
    }
    // --plugin and --with-plugin are not among the refused options, so either may accompany
    // --header or --about.
    if (options.mode != Options::Mode::Script &&
        (haveScript || options.showLogs || options.engineChosen)) {
        error = "--header and --about run no script";
        return false;
    }
    return true;
}

}  // namespace quillet::run

// quillet-run without --plugin finds the library as the engine does: on Linux
// libags_quillet.so by its bare name (LD_LIBRARY_PATH here), then in the working folder, then
// beside quillet-run; on Windows AGS_Quillet.dll by the loader's own search (quillet-run's
// folder first, the working folder, PATH). Each case lays out a scratch folder with copies of
// the built plugin, or of a library that is no plugin, under that name, and runs a copy of
// quillet-run from it: which library was taken shows in whether the run works, and when it
// does not, in the path the refusal names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_tool.h"

namespace quillet::run {
namespace {

using namespace tooltest;
namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kLibrary = "AGS_Quillet.dll";
constexpr const char* kSearchPath = "PATH";
constexpr const char* kProgram = "quillet-run.exe";
#else
constexpr const char* kLibrary = "libags_quillet.so";
constexpr const char* kSearchPath = "LD_LIBRARY_PATH";
constexpr const char* kProgram = "quillet-run";
#endif

enum class Copy { None, Plugin, NoPlugin };

struct Layout {
    Copy searched;  // in a folder on the library search path
    Copy working;   // in the working folder
    Copy beside;    // beside quillet-run
    // What quillet-run says: "" when it runs, else a part of its refusal, where WORKING and
    // BESIDE stand for those folders.
    std::string refusal;
};

void place(Copy copy, const fs::path& folder) {
    fs::create_directories(folder);
    if (copy == Copy::None) return;
    fs::copy_file(copy == Copy::Plugin ? QUILLET_PLUGIN_FILE : QUILLET_NOT_A_PLUGIN_PATH,
                  folder / kLibrary);
}

std::string replaced(std::string text, const std::string& word, const std::string& by) {
    for (std::size_t at; (at = text.find(word)) != std::string::npos;)
        text.replace(at, word.size(), by);
    return text;
}

void check(const Layout& layout, const std::string& root) {
    const fs::path searched = fs::path(root) / "searched";
    const fs::path working = fs::path(root) / "working";
    const fs::path beside = fs::path(root) / "bin";
    place(layout.searched, searched);
    place(layout.working, working);
    place(layout.beside, beside);
    fs::copy_file(QUILLET_RUN_PATH, beside / kProgram);

    std::string path = searched.string();
#ifdef _WIN32
    if (const char* old = std::getenv("PATH")) path += std::string(";") + old;
#endif
    const ScopedEnvironment environment(kSearchPath, path);
    const Outcome outcome = runTool("--about", working.string(), (beside / kProgram).string());
    if (layout.refusal.empty()) {
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(outcome.out.find("Quillet plugin"), std::string::npos) << outcome.out;
        return;
    }
    const std::string refusal =
        replaced(replaced(layout.refusal, "WORKING", working.string()), "BESIDE", beside.string());
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find(refusal), std::string::npos)
        << "expected: " << refusal << "\nfound: " << outcome.err;
}

TEST(QuilletRunLookup, FindsTheLibraryAsTheEngineDoes) {
    using C = Copy;
    const std::string notFound = std::string("cannot load the plugin: ") + kLibrary;
#ifdef _WIN32
    const std::vector<Layout> layouts = {
        {C::NoPlugin, C::NoPlugin, C::Plugin,
         ""},                                   // the loader looks in the program's folder first
        {C::NoPlugin, C::Plugin, C::None, ""},  // then in the working folder, then on PATH
        {C::Plugin, C::None, C::None, ""},
        {C::None, C::None, C::NoPlugin, std::string(kLibrary) + ": not an engine plugin"},
        {C::None, C::None, C::None, notFound},
    };
#else
    const std::vector<Layout> layouts = {
        {C::Plugin, C::NoPlugin, C::NoPlugin, ""},
        {C::NoPlugin, C::Plugin, C::Plugin, std::string(kLibrary) + ": not an engine plugin"},
        {C::None, C::Plugin, C::NoPlugin, ""},
        {C::None, C::NoPlugin, C::Plugin, std::string("./") + kLibrary + ": not an engine plugin"},
        {C::None, C::None, C::Plugin, ""},
        {C::None, C::None, C::NoPlugin,
         std::string("BESIDE/") + kLibrary + ": not an engine plugin"},
        {C::None, C::None, C::None, notFound},
    };
#endif
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        SCOPED_TRACE("layout " + std::to_string(i));
        check(layouts[i], testFolder("layout" + std::to_string(i)));
    }
}

TEST(QuilletRunLookup, LoadsTheLibraryGiven) {
    // Even with a library of the engine's name in the working folder.
    const std::string folder = testFolder("run");
    place(Copy::NoPlugin, folder);
    const Outcome outcome = runTool(builtPlugin() + "--about", folder);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
}

// Another plugin beside it, as a game lists several: a library that is no plugin is refused
// as the first would be, and without a path the option is.
TEST(QuilletRunLookup, AnotherPluginBesideItMustBeOne) {
    const std::string folder = testFolder("run");
    writeFile(folder + "/case.calls", "createLogger(\"a.log\", LOG_NEW_RUN);\n");
    const Outcome refused = runTool(
        builtPlugin() + "--with-plugin " + shellWord(QUILLET_NOT_A_PLUGIN_PATH) + " case.calls",
        folder);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("not an engine plugin"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(folder + "/a.log")) << "no call was made";
    const Outcome noPath = runTool(builtPlugin() + "case.calls --with-plugin", folder);
    EXPECT_EQ(noPath.status, 2);
    EXPECT_EQ(linesOf(asWritten(noPath.err)).at(0), "quillet-run: --with-plugin needs a path");
}

}  // namespace
}  // namespace quillet::run

// What one message costs: Quillet's script functions called engine-style on the built plugin,
// next to spdlog writing the same line and to a floor that does the least any logger must
// (format, decorate, write).
//
//   quillet_bench [Google Benchmark flags]     times every case
//   quillet_bench --count=N --case=NAME         makes N calls through one case and exits
//                                               (for callgrind: the difference of two counts
//                                               is N calls without the start-up)
//   quillet_bench --list                        the case names, one a line
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// spdlog's %l spelt as Quillet tags its lines, so both write the very same text.
#define SPDLOG_LEVEL_NAMES \
    { "TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL", "OFF" }
#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>

#include "logger/log_constants.h"
#include "plugin_host.h"

namespace {

using quillet::plugin_host::PluginHost;
using quillet::plugin_host::ScriptFunction;
using quillet::plugin_host::slot;

constexpr const char* kFormat = "score %d of %s";
constexpr const char* kName = "bob";
constexpr const char* kPrefix = "Room1";
// Twelve characters longer, so that a decorated line is as long as one with the frame
// ("frame 123456 ").
constexpr const char* kLongerPrefix = "Room1------------";
// Four characters longer, so that a line stamped to the second is as long as one stamped to
// the millisecond (".123").
constexpr const char* kLongerName = "bob----";
constexpr int32_t kDecorated = quillet::LOG_OPT_DATE | quillet::LOG_OPT_TIME |
                               quillet::LOG_OPT_LEVEL | quillet::LOG_OPT_PREFIX;

// Every case's files are emptied after this many lines each (outside the timing), so that a
// long run does not fill the disk.
constexpr uint64_t kLinesPerFileFill = uint64_t{1} << 16;

// The score a message shows: a few digits, as a game's would.
int32_t score(uint64_t i) {
    return static_cast<int32_t>(i & 1023);
}

PluginHost& plugin() {
    static PluginHost host;
    return host;
}

ScriptFunction scriptFunction(const char* name) {
    ScriptFunction function = plugin().scriptFunction(name);
    if (!function) {
        std::fprintf(stderr, "quillet_bench: the plugin registers no %s\n", name);
        std::exit(1);
    }
    return function;
}

template <class... Args>
int32_t call(const char* name, const Args&... args) {
    return plugin().call(name, args...).asInt();
}

void emptyFile(const std::string& path) {
    if (truncate(path.c_str(), 0) != 0) std::perror(path.c_str());
}

// Reads only the file's end, so that what a count run costs does not grow with the file.
std::string lastLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    in.seekg(size > 4096 ? size - 4096 : 0);
    std::string line;
    std::string last;
    while (std::getline(in, line)) last = line;
    return last;
}

// `loggers` Quillet loggers, decorated as `options` asks, each with a buffer of `bufferLines`
// lines and its own file, and `prefix`. The first one created is the active one.
class QuilletLoggers {
  public:
    QuilletLoggers(int loggers, int32_t options, int32_t bufferLines, const char* prefix)
        : options_(options) {
        call("deleteLoggerAll");
        for (int i = 0; i < loggers; ++i) {
            // Short names, as a game gives them: the name lookups compare them.
            names_.push_back("quillet-" + std::to_string(i) + ".log");
            const int32_t id = call("createLogger", names_.back(), quillet::LOG_OVERWRITE);
            if (id < quillet::LOG_ID_START) {
                std::fprintf(stderr, "quillet_bench: createLogger gave %d\n", id);
                std::exit(1);
            }
            ids_.push_back(id);
            call("setLoggerOptionsById", id, options);
            call("setLoggerPrefixById", id, prefix);
            call("setLoggerBufferSizeById", id, bufferLines);
        }
    }
    ~QuilletLoggers() { call("deleteLoggerAll"); }
    QuilletLoggers(const QuilletLoggers&) = delete;
    QuilletLoggers& operator=(const QuilletLoggers&) = delete;

    void emptyFiles() const {
        for (const auto& name : names_) emptyFile(name);
    }
    std::string lastLine() {
        // Written out and handed to the system, as the flush option does it.
        call("setLoggerOptionsAll", options_ | quillet::LOG_OPT_FLUSH);
        call("forceLoggerBufferWriteToDiskAll");
        return ::lastLine(names_.back());
    }

    // The cases address the last one created: a walk in creation order would find it last.
    int32_t lastId() const { return ids_.back(); }
    const char* lastName() const { return names_.back().c_str(); }

  private:
    int32_t options_;
    std::vector<std::string> names_;
    std::vector<int32_t> ids_;
};

// A message function and the logger it names ahead of the level: none (log on the active
// logger, logAll on every one), or the last one by its id or by its name; or a member of the
// Logger type, called on the last one's handle, whose level is its own.
struct MessageFunction {
    enum class Addressing { None, Id, Name, Handle };
    const char* name;
    Addressing addressing;
    bool reachesAll;
};
constexpr MessageFunction kLog{"log", MessageFunction::Addressing::None, false};
constexpr MessageFunction kLogById{"logById", MessageFunction::Addressing::Id, false};
constexpr MessageFunction kLogByName{"logByName", MessageFunction::Addressing::Name, false};
constexpr MessageFunction kLogAll{"logAll", MessageFunction::Addressing::None, true};
constexpr MessageFunction kWarnMember{"Logger::Warn", MessageFunction::Addressing::Handle, false};

// What a case logs: "score %d of %s" with a score and "bob", as most cases do, or a format
// whose one %s is given `text`: a real text, or a value a script passed by mistake.
struct Message {
    const char* format;
    intptr_t text;
    bool scored;
};
Message scoreOfBob() {
    return {kFormat, slot(kName), true};
}
Message scoreOfLongerBob() {
    return {kFormat, slot(kLongerName), true};
}
Message oneText(intptr_t text) {
    return {"entered %s", text, false};
}

// A page that cannot be read, for as long as the program runs: where a 64-bit host keeps its
// texts below 4 GiB, and on 32-bit hosts, every int a script passes to %s is asked about so.
intptr_t unreadablePage() {
    static void* const page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        std::perror("quillet_bench: mmap");
        std::exit(1);
    }
    return reinterpret_cast<intptr_t>(page);
}

// function(..., LOG_LEVEL_WARN, message) over `loggers` loggers.
class QuilletMessage : public QuilletLoggers {
  public:
    QuilletMessage(MessageFunction function, int loggers, int32_t options, int32_t bufferLines,
                   Message message = scoreOfBob(), const char* prefix = kPrefix)
        : QuilletLoggers(loggers, options, bufferLines, prefix),
          log_(scriptFunction(function.name)),
          message_(message) {
        using Addressing = MessageFunction::Addressing;
        if (function.addressing == Addressing::None) {
            first_ = 1;
        } else if (function.addressing == Addressing::Handle) {
            // As `Logger* log = Logger.FindById(id);` keeps it: the engine holds the handle.
            logger_ = plugin().call("Logger::FindById", lastId()).raw;
            plugin().engine.objects.hold(reinterpret_cast<const void*>(logger_));
            levelled_ = false;
        } else {
            logger_ = function.addressing == Addressing::Id ? slot(lastId()) : slot(lastName());
        }
        linesPerCall_ = function.reachesAll ? static_cast<uint64_t>(loggers) : 1;
    }
    // How many lines one call stores: one in each logger it reaches.
    uint64_t linesPerCall() const { return linesPerCall_; }
    void log(uint64_t i) {
        intptr_t args[] = {logger_, slot(quillet::LOG_LEVEL_WARN), slot(message_.format),
                           slot(score(i)), message_.text};
        if (!levelled_) {
            // log.Warn(format, ...): the handle, then the format; no level.
            intptr_t member[] = {logger_, slot(message_.format), slot(score(i)), message_.text};
            benchmark::DoNotOptimize(log_.call(member, message_.scored ? 4 : 3).raw);
            return;
        }
        std::size_t count = std::size(args) - first_;
        if (!message_.scored) {
            args[3] = message_.text;
            --count;
        }
        benchmark::DoNotOptimize(log_.call(args + first_, count).raw);
    }

  private:
    ScriptFunction log_;
    Message message_;
    intptr_t logger_ = 0;
    // Where the arguments start: past the logger's slot when the function names none.
    std::size_t first_ = 0;
    bool levelled_ = true;
    uint64_t linesPerCall_ = 1;
};

// The engine's end-of-frame event, sent straight to the plugin as the engine sends it.
constexpr int kFrameDrawnEvent = 4;
using EngineEventHandler = intptr_t (*)(int, intptr_t);

EngineEventHandler engineEventHandler() {
    auto onEvent =
        reinterpret_cast<EngineEventHandler>(plugin().library.symbol("AGS_EngineOnEvent"));
    if (!onEvent) {
        std::fprintf(stderr, "quillet_bench: the plugin exports no AGS_EngineOnEvent\n");
        std::exit(1);
    }
    return onEvent;
}

// log(LOG_LEVEL_WARN, ...) on one logger while the game is in room 3 (as the engine's
// room-entered event told the plugin); with `framesGoBy`, the engine draws a frame every 16
// messages, as in a game that logs some 600 lines a second at 40 frames a second, and each
// frame's end hands what the file buffer holds to the system.
class QuilletMessageInRoom : public QuilletMessage {
  public:
    QuilletMessageInRoom(int32_t options, bool framesGoBy, const char* prefix = kPrefix)
        : QuilletMessage(kLog, 1, options, 4, scoreOfBob(), prefix),
          framesGoBy_(framesGoBy),
          onEvent_(engineEventHandler()) {
        plugin().enterRoom(3);
    }
    void log(uint64_t i) {
        if (framesGoBy_ && i % 16 == 0) onEvent_(kFrameDrawnEvent, 0);
        QuilletMessage::log(i);
    }

  private:
    bool framesGoBy_;
    EngineEventHandler onEvent_;
};

// The end-of-frame event alone, each call one, with nothing in any file buffer to hand to the
// system: 100 loggers, each with its start marker in its line buffer and no line written out.
class QuilletIdleFrameEnd : public QuilletLoggers {
  public:
    QuilletIdleFrameEnd()
        : QuilletLoggers(100, kDecorated, 4, kPrefix), onEvent_(engineEventHandler()) {}
    void log(uint64_t) { onEvent_(kFrameDrawnEvent, 0); }

  private:
    EngineEventHandler onEvent_;
};

template <class Case>
uint64_t linesPerCall(const Case&) {
    return 1;
}
uint64_t linesPerCall(const QuilletMessage& c) {
    return c.linesPerCall();
}

// Calls between two emptyings of a case's files.
template <class Case>
uint64_t callsPerFileFill(const Case& c) {
    return std::max<uint64_t>(1, kLinesPerFileFill / linesPerCall(c));
}

// spdlog's synchronous single-threaded file sink, its pattern giving the same decorated line.
class Spdlog {
  public:
    explicit Spdlog(bool decorated) {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_st>(path_, true);
        logger_ = std::make_shared<spdlog::logger>(kPrefix, std::move(sink));
        logger_->set_pattern(decorated ? "[ %Y.%m.%d %H.%M.%S ] %l %n %v" : "%v");
        logger_->set_level(spdlog::level::trace);
        logger_->flush_on(spdlog::level::off);
    }
    void log(uint64_t i) { logger_->warn("score {} of {}", score(i), kName); }
    void emptyFiles() const { emptyFile(path_); }
    std::string lastLine() {
        logger_->flush();
        return ::lastLine(path_);
    }

  private:
    std::string path_ = "spdlog.log";
    std::shared_ptr<spdlog::logger> logger_;
};

// The least a logger must do: the C library formats, a fixed decoration is copied in front,
// and four lines go to the file in one write.
class Floor {
  public:
    explicit Floor(bool decorated)
        : decoration_(decorated ? "[ 2003.05.17 09.04.59 ] WARN Room1 " : ""),
          decorationLength_(std::strlen(decoration_)),
          file_(std::fopen(path_.c_str(), "w")) {
        if (!file_) {
            std::perror(path_.c_str());
            std::exit(1);
        }
    }
    ~Floor() { std::fclose(file_); }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    void log(uint64_t i) { message(kFormat, score(i), kName); }
    void emptyFiles() const { emptyFile(path_); }
    std::string lastLine() {
        std::fflush(file_);
        return ::lastLine(path_);
    }

  private:
    static constexpr int kLines = 4;
    static constexpr std::size_t kLineSize = 2048 + 64;

    // Out of line and variadic, as a logging call is.
    __attribute__((noinline)) void message(const char* format, ...) {
        char* line = batch_ + used_;
        std::memcpy(line, decoration_, decorationLength_);
        std::va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(line + decorationLength_, kLineSize - decorationLength_ - 1,
                                     format, args);
        va_end(args);
        std::size_t length = decorationLength_ + (n < 0 ? 0 : static_cast<std::size_t>(n));
        if (length > kLineSize - 2) length = kLineSize - 2;
        line[length] = '\n';
        used_ += length + 1;
        if (++lines_ == kLines) {
            std::fwrite(batch_, 1, used_, file_);
            used_ = 0;
            lines_ = 0;
        }
    }

    std::string path_ = "floor.log";
    const char* decoration_;
    std::size_t decorationLength_;
    std::FILE* file_;
    std::size_t used_ = 0;
    int lines_ = 0;
    char batch_[kLines * kLineSize];
};

template <class Case>
void timeMessages(benchmark::State& state, Case& c) {
    const uint64_t fillEvery = callsPerFileFill(c);
    uint64_t i = 0;
    for (auto _ : state) {
        c.log(i);
        if (++i % fillEvery == 0) {
            state.PauseTiming();
            c.emptyFiles();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

template <class Case>
std::string countMessages(uint64_t count, Case& c) {
    const uint64_t fillEvery = callsPerFileFill(c);
    for (uint64_t i = 0; i < count;) {
        c.log(i);
        if (++i % fillEvery == 0) c.emptyFiles();
    }
    return c.lastLine();
}

struct BenchCase {
    std::string name;
    std::function<void(benchmark::State&)> time;
    // Logs N messages and answers the last line written.
    std::function<std::string(uint64_t)> count;
};

std::vector<BenchCase>& benchCases() {
    static std::vector<BenchCase> cases;
    return cases;
}

template <class Case, class... Args>
void addCase(const std::string& name, Args... args) {
    benchCases().push_back({name,
                            [=](benchmark::State& state) {
                                Case c(args...);
                                timeMessages(state, c);
                            },
                            [=](uint64_t count) {
                                Case c(args...);
                                return countMessages(count, c);
                            }});
}

void addCases() {
    addCase<Floor>("floor", true);
    addCase<Floor>("floor/bare", false);
    addCase<Spdlog>("spdlog", true);
    addCase<Spdlog>("spdlog/bare", false);
    addCase<QuilletMessage>("quillet/decorated/4", kLog, 1, kDecorated, 4);
    addCase<QuilletMessage>("quillet/decorated/20", kLog, 1, kDecorated, 20);
    addCase<QuilletMessage>("quillet/bare/4", kLog, 1, quillet::LOG_OPT_NONE, 4);
    addCase<QuilletMessage>("quillet/bare/20", kLog, 1, quillet::LOG_OPT_NONE, 20);
    // The time stamp alone, to the second and to the millisecond; the decorated line with
    // milliseconds, and handed to the engine's log too (the stand-in engine only counts it).
    addCase<QuilletMessage>("quillet/time/4", kLog, 1, quillet::LOG_OPT_TIME, 4);
    addCase<QuilletMessage>("quillet/time-msec/4", kLog, 1,
                            quillet::LOG_OPT_TIME | quillet::LOG_OPT_MSEC, 4);
    // To the second, the line as long as the millisecond's, for what the bytes alone cost.
    addCase<QuilletMessage>("quillet/time-longer/4", kLog, 1, quillet::LOG_OPT_TIME, 4,
                            scoreOfLongerBob());
    addCase<QuilletMessage>("quillet/decorated-msec/4", kLog, 1, kDecorated | quillet::LOG_OPT_MSEC,
                            4);
    addCase<QuilletMessage>("quillet/decorated-engine/4", kLog, 1,
                            kDecorated | quillet::LOG_OPT_ENGINE, 4);
    // The decorated line with the room the game is in, and with the frame, the engine drawing
    // frames meanwhile (their events' cost counted in); and the decorated line as long as the
    // frame's, by a longer prefix, for what the bytes alone cost.
    addCase<QuilletMessageInRoom>("quillet/decorated-room/4", kDecorated | quillet::LOG_OPT_ROOM,
                                  false);
    addCase<QuilletMessageInRoom>("quillet/decorated-frame/4", kDecorated | quillet::LOG_OPT_FRAME,
                                  true);
    addCase<QuilletMessage>("quillet/decorated-longer/4", kLog, 1, kDecorated, 4, scoreOfBob(),
                            kLongerPrefix);
    // The line as long, the frames going by: their ends' writes without the frame's stamp.
    addCase<QuilletMessageInRoom>("quillet/decorated-longer/4/frames", kDecorated, true,
                                  kLongerPrefix);
    // A frame's end that finds nothing to flush, however many loggers there are.
    addCase<QuilletIdleFrameEnd>("quillet/frame-end/idle/100");
    // Every write-out handed to the system at once: one write per 4 or 20 lines.
    addCase<QuilletMessage>("quillet/decorated/4/flush", kLog, 1,
                            kDecorated | quillet::LOG_OPT_FLUSH, 4);
    addCase<QuilletMessage>("quillet/decorated/20/flush", kLog, 1,
                            kDecorated | quillet::LOG_OPT_FLUSH, 20);
    // The lookups must not grow with the number of loggers; logAll grows with it, by one
    // message's cost each.
    for (const MessageFunction& function : {kLogById, kLogByName, kLogAll}) {
        for (int loggers : {1, 100, 1000}) {
            addCase<QuilletMessage>(
                std::string("quillet/") + function.name + "/" + std::to_string(loggers), function,
                loggers, kDecorated, 4);
        }
    }
    // log.Warn(...) on a handle, against logById(id, LOG_LEVEL_WARN, ...) above.
    addCase<QuilletMessage>("quillet/Logger.Warn/1", kWarnMember, 1, kDecorated, 4);
    // One %s: a real text; an int where a text was meant (nothing on this 64-bit host's heap
    // lies below 4 GiB, so it is ruled out at once); and a value that points at a page that
    // cannot be read, which the system is asked about every time.
    const Message text = oneText(slot("the kitchen"));
    addCase<QuilletMessage>("quillet/text/real", kLog, 1, quillet::LOG_OPT_NONE, 4, text);
    addCase<QuilletMessage>("quillet/text/number", kLog, 1, quillet::LOG_OPT_NONE, 4,
                            oneText(slot(100000)));
    addCase<QuilletMessage>("quillet/text/unreadable", kLog, 1, quillet::LOG_OPT_NONE, 4,
                            oneText(unreadablePage()));
}

// A private folder in the temp folder, the working directory while the cases run.
class WorkFolder {
  public:
    WorkFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillet-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
            std::perror("quillet_bench: temp folder");
            std::exit(1);
        }
        root_ = pattern;
    }
    ~WorkFolder() {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

  private:
    std::string root_;
};

bool startPlugin() {
    // What a case costs is the plugin's: the stand-in engine counts the lines of its log and
    // keeps none.
    plugin().engine.keepEngineLog = false;
    std::string error;
    if (!plugin().start(quillet::plugin_host::defaultPluginPath(), error)) {
        std::fprintf(stderr, "quillet_bench: %s\n", error.c_str());
        return false;
    }
    return true;
}

int countMode(uint64_t count, const std::string& name) {
    for (const auto& c : benchCases()) {
        if (c.name != name) continue;
        WorkFolder folder;
        if (!startPlugin()) return 1;
        std::printf("%s\n", c.count(count).c_str());
        plugin().stop();
        return 0;
    }
    std::fprintf(stderr, "quillet_bench: no case %s (--list shows them)\n", name.c_str());
    return 2;
}

bool takeOption(const char* arg, const char* option, std::string& value) {
    const std::size_t n = std::strlen(option);
    if (std::strncmp(arg, option, n) != 0 || arg[n] != '=') return false;
    value = arg + n + 1;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    addCases();

    std::string count;
    std::string caseName;
    bool list = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && takeOption(argv[i], "--count", count)) continue;
        if (i > 0 && takeOption(argv[i], "--case", caseName)) continue;
        if (i > 0 && std::strcmp(argv[i], "--list") == 0) {
            list = true;
            continue;
        }
        rest.push_back(argv[i]);
    }
    if (list) {
        for (const auto& c : benchCases()) std::printf("%s\n", c.name.c_str());
        return 0;
    }
    if (!count.empty() || !caseName.empty()) {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(count.c_str(), &end, 10);
        if (count.empty() || *end != '\0' || caseName.empty()) {
            std::fprintf(stderr, "usage: quillet_bench --count=N --case=NAME\n");
            return 2;
        }
        return countMode(n, caseName);
    }

    int benchArgc = static_cast<int>(rest.size());
    benchmark::Initialize(&benchArgc, rest.data());
    if (benchmark::ReportUnrecognizedArguments(benchArgc, rest.data())) return 2;
    WorkFolder folder;
    if (!startPlugin()) return 1;
    for (const auto& c : benchCases()) benchmark::RegisterBenchmark(c.name.c_str(), c.time);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    plugin().stop();
    return 0;
}
